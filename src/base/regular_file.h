#pragma once
// Reading a whole file that must be a regular file: what the readers of data
// files, terrain sheets and source texts take in. A pipe, a device (also
// through a symbolic link, such as one to /dev/zero), a socket or a folder is
// refused without being read, so a read never blocks for ever nor grows
// without limit.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace tundrix {

// A block of bytes that are written before they are read: its memory is not
// cleared first, and a block of a quarter megabyte or more lies on large pages where
// the system offers them (a few page faults for megabytes rather than one
// for every four kilobytes, which is most of what reading a large file
// into fresh memory costs). Moves; never copies.
class ByteBlock {
public:
    ByteBlock() = default;
    // Room for `size` bytes; throws std::bad_alloc when there is none.
    explicit ByteBlock(std::size_t size);
    ByteBlock(ByteBlock&& other) noexcept;
    ByteBlock& operator=(ByteBlock&& other) noexcept;
    ByteBlock(const ByteBlock&) = delete;
    ByteBlock& operator=(const ByteBlock&) = delete;
    ~ByteBlock();

    char* data() { return data_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void Release();
    char* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapped_ = nullptr;  // the mapping the block lies in, when not from the heap
    std::size_t mappedSize_ = 0;
};

// Asks that the whole large pages within `size` bytes at `at` (memory of the
// heap, such as a string's room reserved for a file's bytes) be given as
// large pages when first written; mere advice, which never changes what the
// memory holds. Does nothing for less than a quarter megabyte.
void AdviseLargePages(void* at, std::size_t size);

// Reads the whole file. Refuses what is not a regular file, and a file of
// more than `maxBytes` bytes (also one that grows past it while being read).
Result<std::string> ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// The same into a block of its own (no byte of it cleared first): for the
// readers that only look at the bytes.
struct FileBlock {
    ByteBlock block;       // holds the file, perhaps with room beyond it
    std::size_t size = 0;  // the file's size
    std::string_view Bytes() const { return {block.data(), size}; }
};
Result<FileBlock> ReadRegularFileBlock(const std::filesystem::path& path, std::uint64_t maxBytes);

}  // namespace tundrix
