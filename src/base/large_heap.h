#pragma once
// A short-lived command's heap on 2 MB pages.

#include <cstddef>

namespace tundrix {

// Grows the heap once by `reserve` bytes (address space only; memory comes
// when it is first written) and asks the system to back it with 2 MB pages,
// so that a command which builds a few megabytes of data takes a handful of
// page faults instead of thousands. Later allocations up to 32 MB come from
// that heap rather than from mappings of their own. Only advice: where the
// system or the C library offers no large pages, nothing changes.
void PutHeapOnLargePages(std::size_t reserve = std::size_t(64) << 20);

}  // namespace tundrix
