#pragma once
// Reading a whole file that must be a regular file: what the readers of data
// files, terrain sheets and source texts take in. A pipe, a device (also
// through a symbolic link, such as one to /dev/zero), a socket or a folder is
// refused without being read, so a read never blocks for ever nor grows
// without limit.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tundrix {

struct RegularFileRead {
    bool ok = false;
    std::string bytes;  // the whole file when ok
    std::string error;  // why not, in a few words, when not ok
};

// Reads the whole file. Refuses what is not a regular file, and a file of
// more than `maxBytes` bytes (also one that grows past it while being read).
RegularFileRead ReadRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

}  // namespace tundrix
