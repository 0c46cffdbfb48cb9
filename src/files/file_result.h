#pragma once
// What a file command tells its caller: whether it worked, why the file could
// not be used at all, or where and why a read stopped inside it.

#include <string>

#include "files/read_fault.h"

namespace tundrix {

struct FileResult {
    bool ok = false;
    // Why the file could not be opened, read or written as a whole (a missing
    // file, a folder, a full disk, a text Shift-JIS cannot hold); empty when
    // the command got into the file.
    std::string error;
    // A read that got into the file: the line and reason of its first fault,
    // and the remarks on what was mended on the way.
    ReadFault fault;

    // Why the command failed, in a few words: the error, else the reason of
    // the fault. Empty when it worked.
    std::string Reason() const;
};

}  // namespace tundrix
