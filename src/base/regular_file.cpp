#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tundrix {

namespace {

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "not a regular file (a folder)";
    if (S_ISFIFO(mode)) return "not a regular file (a pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

}  // namespace

RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    RegularFileRead r;
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.error = std::string("cannot open the file: ") + std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::string("cannot read the file: ") + std::strerror(errno);
        ::close(fd);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = NotRegular(st.st_mode);
        ::close(fd);
        return r;
    }
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        r.error = tooLarge;
        ::close(fd);
        return r;
    }
    // Read to the end rather than to the size seen: the file may change, but
    // never past the limit.
    // One byte of room beyond the size seen, so that the read which finds
    // the end needs no larger block (and no copy of what was read).
    const std::uint64_t room = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes) + 1;
    r.bytes.resize(static_cast<std::size_t>(room));
    std::size_t used = 0;
    for (;;) {
        if (used == r.bytes.size()) {
            // One byte past the limit is enough to know the file is too large.
            if (used > maxBytes) {
                r.error = tooLarge;
                break;
            }
            const std::uint64_t grown = std::min<std::uint64_t>(used + 65536, maxBytes + 1);
            r.bytes.resize(static_cast<std::size_t>(grown));
        }
        const ssize_t n = ::read(fd, r.bytes.data() + used, r.bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = std::string("cannot read the file: ") + std::strerror(errno);
            break;
        }
        if (n == 0) {
            r.ok = true;
            break;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!r.ok) {
        r.bytes.clear();
        return r;
    }
    r.bytes.resize(used);
    return r;
}

}  // namespace tundrix
