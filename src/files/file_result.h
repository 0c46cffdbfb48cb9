#pragma once
// What a file command tells its caller: whether it worked, why the file could
// not be used at all, or where and why a read stopped inside it.

#include <string>

#include "base/status.h"
#include "files/read_fault.h"

namespace tundrix {

struct FileResult {
    // Whether the file could be used as a whole: opened, read or written (a
    // missing file, a folder, a full disk, a text Shift-JIS cannot hold are
    // not). When not, nothing was read from it.
    Status whole;
    // A read that got into the file: the line and reason of its first fault,
    // and the remarks on what was mended on the way.
    ReadFault fault;

    bool Ok() const { return whole.Ok() && !fault.Failed(); }
    // Why the command failed, in a few words: the file's, else the read's.
    // Empty when it worked.
    const std::string& Reason() const { return whole.Ok() ? fault.reason : whole.Reason(); }
};

}  // namespace tundrix
