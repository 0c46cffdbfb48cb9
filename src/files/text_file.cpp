#include "files/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <random>

namespace tundrix {

namespace {

// Runs iconv over the whole input; nullopt on an invalid or unconvertible
// sequence, with its input offset.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   std::size_t* errorOffset) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (errorOffset) *errorOffset = 0;
        return std::nullopt;
    }
    std::string out;
    out.resize(in.size() * 2 + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    bool ok = true;
    while (inLeft > 0) {
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(outPtr - out.data());
                out.resize(out.size() * 2);
                outPtr = out.data() + used;
                outLeft = out.size() - used;
                continue;
            }
            ok = false;  // EILSEQ or EINVAL: invalid or cut-short sequence
            break;
        }
        if (r > 0) {
            // glibc counts irreversible conversions here; with no //TRANSLIT
            // there should be none, but never accept a substituted character.
            ok = false;
            break;
        }
    }
    if (ok) {
        // Flush any shift state (none for CP932, but keep iconv's contract).
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) ok = false;
    }
    const std::size_t failedAt = in.size() - inLeft;
    iconv_close(cd);
    if (!ok) {
        if (errorOffset) *errorOffset = failedAt;
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(outPtr - out.data()));
    return out;
}

}  // namespace

std::optional<std::string> DecodeCp932(std::string_view bytes, std::size_t* errorOffset) {
    return Convert("UTF-8", "CP932", bytes, errorOffset);
}

std::optional<std::string> EncodeCp932(std::string_view utf8, std::size_t* errorOffset) {
    return Convert("CP932", "UTF-8", utf8, errorOffset);
}

bool Cp932CanHold(std::string_view utf8) { return EncodeCp932(utf8).has_value(); }

SplitResult splitFields(std::string_view line, int n) {
    SplitResult r;
    r.fields.assign(static_cast<std::size_t>(n > 0 ? n : 0), std::string());
    if (n <= 0) return r;
    int i = 1;
    std::size_t start = 0;
    while (i <= n - 1) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos) break;
        if (comma != start) r.fields[static_cast<std::size_t>(i - 1)] = std::string(line.substr(start, comma - start));
        ++i;
        start = comma + 1;
    }
    if (start < line.size()) r.fields[static_cast<std::size_t>(i - 1)] = std::string(line.substr(start));
    r.count = i;
    return r;
}

TextLineReader::TextLineReader(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ok_ = false;
        error_ = "cannot open the file";
        return;
    }
    // Reading a folder (or a file that fails mid-read) throws from the stream
    // buffer rather than setting badbit: treat both alike.
    bool readFailed = false;
    try {
        bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        readFailed = true;
    }
    if (readFailed || in.bad()) {
        ok_ = false;
        error_ = "cannot read the file";
        bytes_.clear();
    }
}

TextLineReader TextLineReader::FromBytes(std::string bytes) {
    TextLineReader r;
    r.bytes_ = std::move(bytes);
    return r;
}

bool TextLineReader::ReadLine(std::string& line) {
    line.clear();
    if (!ok_ || AtEnd()) {
        if (ok_) error_ = "unexpected end of file";
        return false;
    }
    std::size_t end = pos_;
    while (end < bytes_.size() && bytes_[end] != '\r' && bytes_[end] != '\n') ++end;
    const std::string_view raw(bytes_.data() + pos_, end - pos_);
    std::size_t next = end;
    if (next < bytes_.size()) {
        if (bytes_[next] == '\r' && next + 1 < bytes_.size() && bytes_[next + 1] == '\n') next += 2;
        else next += 1;
    }
    pos_ = next;
    ++lineNumber_;
    std::size_t bad = 0;
    auto decoded = DecodeCp932(raw, &bad);
    if (!decoded) {
        ok_ = false;
        error_ = "bytes that are not Shift-JIS (CP932) at column " + std::to_string(bad + 1);
        return false;
    }
    line = std::move(*decoded);
    return true;
}

bool TextLineWriter::WriteLine(std::string_view utf8) {
    std::size_t bad = 0;
    auto encoded = EncodeCp932(utf8, &bad);
    if (!encoded) {
        ok_ = false;
        error_ = "a character that Shift-JIS (CP932) cannot hold, at byte " + std::to_string(bad + 1) +
                 " of line " + std::to_string(lines_ + 1);
        return false;
    }
    bytes_ += *encoded;
    bytes_ += "\r\n";
    ++lines_;
    return true;
}

std::string SaveFileAtomically(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::random_device rd;
    std::string tmpName;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmpName = (dir / ("." + target.filename().string() + ".tmp" + std::to_string(rd() % 1000000))).string();
        fd = ::open(tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return std::string("cannot create a file in ") + dir.string() + ": " + std::strerror(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string err = std::strerror(errno);
            ::close(fd);
            ::unlink(tmpName.c_str());
            return "write failed: " + err;
        }
        written += static_cast<std::size_t>(n);
    }
    // Keep the permissions of the file being replaced.
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const bool synced = ::fsync(fd) == 0;
    const std::string syncErr = synced ? "" : std::strerror(errno);
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const std::string err = synced ? std::strerror(errno) : syncErr;
        ::unlink(tmpName.c_str());
        return "write failed: " + err;
    }
    if (::rename(tmpName.c_str(), target.c_str()) != 0) {
        const std::string err = std::strerror(errno);
        ::unlink(tmpName.c_str());
        return "cannot replace " + target.string() + ": " + err;
    }
    return {};
}

}  // namespace tundrix
