#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace tundrix {

namespace {

// From this size on a block is mapped on its own, on large pages where the
// system gives them: below it, the heap serves well enough.
constexpr std::size_t kLargeBlock = std::size_t(256) << 10;
constexpr std::size_t kLargePage = std::size_t(2) << 20;
// One released mapping of at most this size is kept for the next block that
// fits it, as the heap keeps what is freed: loading the terrain again (a new
// selection of sheets) then finds its pages ready.
constexpr std::size_t kKeptMapping = std::size_t(64) << 20;

struct KeptMapping {
    std::mutex mutex;
    void* at = nullptr;
    std::size_t size = 0;
};

KeptMapping& Kept() {
    static KeptMapping kept;
    return kept;
}

// The kept mapping when it holds `whole` bytes and is no more than twice
// as large; else none.
std::pair<void*, std::size_t> TakeKept(std::size_t whole) {
    KeptMapping& k = Kept();
    std::lock_guard lock(k.mutex);
    if (!k.at || k.size < whole || k.size / 2 > whole) return {nullptr, 0};
    return {std::exchange(k.at, nullptr), std::exchange(k.size, 0)};
}

// Keeps a released mapping for the next block, or gives it back to the system.
void Unmap(void* at, std::size_t size) {
    if (size <= kKeptMapping) {
        KeptMapping& k = Kept();
        std::lock_guard lock(k.mutex);
        if (!k.at) {
            k.at = at;
            k.size = size;
            return;
        }
        if (k.size < size) {
            std::swap(k.at, at);
            std::swap(k.size, size);
        }
    }
    ::munmap(at, size);
}

}  // namespace

ByteBlock::ByteBlock(std::size_t size) : size_(size) {
    if (size < kLargeBlock) {
        data_ = static_cast<char*>(std::malloc(std::max<std::size_t>(size, 1)));
        if (!data_) throw std::bad_alloc();
        return;
    }
    // Whole large pages, on a boundary of one: a mapping of one more page
    // than needed, trimmed at both ends to the boundary.
    const std::size_t whole = (size + kLargePage - 1) / kLargePage * kLargePage;
    if (const auto [at, kept] = TakeKept(whole); at) {
        mapped_ = at;
        mappedSize_ = kept;
        data_ = static_cast<char*>(at);
        return;
    }
    void* raw = ::mmap(nullptr, whole + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
    if (aligned > start) ::munmap(raw, aligned - start);
    const std::uintptr_t end = start + whole + kLargePage;
    if (end > aligned + whole) ::munmap(reinterpret_cast<void*>(aligned + whole), end - (aligned + whole));
    mapped_ = reinterpret_cast<void*>(aligned);
    mappedSize_ = whole;
#ifdef MADV_HUGEPAGE
    // Only advice: without large pages the block is as good, only slower to fill.
    ::madvise(mapped_, mappedSize_, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(mapped_);
}

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, nullptr);
        mappedSize_ = std::exchange(other.mappedSize_, 0);
    }
    return *this;
}

ByteBlock::~ByteBlock() { Release(); }

void ByteBlock::Release() {
    if (mapped_) Unmap(mapped_, mappedSize_);
    else std::free(data_);
    data_ = nullptr;
    mapped_ = nullptr;
    size_ = mappedSize_ = 0;
}

void AdviseLargePages(void* at, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (size < kLargeBlock) return;
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t from = (start + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t to = (start + size) / kLargePage * kLargePage;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)at;
    (void)size;
#endif
}

namespace {

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "not a regular file (a folder)";
    if (S_ISFIFO(mode)) return "not a regular file (a pipe)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "not a regular file (a device)";
    if (S_ISSOCK(mode)) return "not a regular file (a socket)";
    return "not a regular file";
}

// Room that grows keeping what it holds: a string, or a block.
struct StringRoom {
    std::string& s;
    std::size_t Size() const { return s.size(); }
    char* Data() { return s.data(); }
    void Resize(std::size_t n) { s.resize(n); }
};

struct BlockRoom {
    ByteBlock& b;
    std::size_t Size() const { return b.size(); }
    char* Data() { return b.data(); }
    void Resize(std::size_t n) {
        ByteBlock larger(n);
        if (b.size() > 0) std::memcpy(larger.data(), b.data(), std::min(n, b.size()));
        b = std::move(larger);
    }
};

// Opens and reads the whole file into `room`; the size read, or an error.
template <typename Room>
bool ReadWhole(const std::filesystem::path& path, std::uint64_t maxBytes, Room room, std::size_t& used,
               std::string& error) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open the file: ") + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = NotRegular(st.st_mode);
        ::close(fd);
        return false;
    }
    const auto tooLarge = [&] { return "larger than " + std::to_string(maxBytes) + " bytes"; };
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        error = tooLarge();
        ::close(fd);
        return false;
    }
    // Read to the end rather than to the size seen: the file may change, but
    // never past the limit.
    // One byte of room beyond the size seen, so that the read which finds
    // the end needs no larger block (and no copy of what was read).
    const std::uint64_t first = std::min<std::uint64_t>(static_cast<std::uint64_t>(st.st_size), maxBytes) + 1;
    bool ok = false;
    used = 0;
    try {
        room.Resize(static_cast<std::size_t>(first));
        for (;;) {
            if (used == room.Size()) {
                // One byte past the limit is enough to know the file is too large.
                if (used > maxBytes) {
                    error = tooLarge();
                    break;
                }
                const std::uint64_t grown = std::min<std::uint64_t>(used + 65536, maxBytes + 1);
                room.Resize(static_cast<std::size_t>(grown));
            }
            const ssize_t n = ::read(fd, room.Data() + used, room.Size() - used);
            if (n < 0) {
                if (errno == EINTR) continue;
                error = std::string("cannot read the file: ") + std::strerror(errno);
                break;
            }
            if (n == 0) {
                ok = true;
                break;
            }
            used += static_cast<std::size_t>(n);
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return ok;
}

}  // namespace

Result<std::string> ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    std::string bytes, error;
    std::size_t used = 0;
    if (!ReadWhole(path, maxBytes, StringRoom{bytes}, used, error)) return Failure{std::move(error)};
    bytes.resize(used);
    return bytes;
}

Result<FileBlock> ReadRegularFileBlock(const std::filesystem::path& path, std::uint64_t maxBytes) {
    FileBlock f;
    std::string error;
    if (!ReadWhole(path, maxBytes, BlockRoom{f.block}, f.size, error)) return Failure{std::move(error)};
    return f;
}

}  // namespace tundrix
