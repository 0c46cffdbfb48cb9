/*
 * Forwards each save operation to the POSIX call of its name, and keeps one pointer to the calls
 * now in use. ScopedSaveCalls swaps that pointer in and puts it back. With no scope active,
 * CurrentSaveCalls hands out a single shared instance of the base class, built on its first use.
 */
#include "files/save_calls.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace tundrix {

// The template's trailing "XXXXXX" is overwritten in place with the name made, so the caller must
// pass a writable buffer.
int SaveCalls::MakeTemporary(char* pathTemplate) { return ::mkostemp(pathTemplate, O_CLOEXEC); }
ssize_t SaveCalls::Write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
ssize_t SaveCalls::ReadAt(int fd, void* data, std::size_t size, off_t offset) {
    return ::pread(fd, data, size, offset);
}
int SaveCalls::Sync(int fd) { return ::fsync(fd); }
int SaveCalls::Close(int fd) { return ::close(fd); }
int SaveCalls::ChangeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int SaveCalls::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int SaveCalls::Rename(const char* from, const char* to) { return ::rename(from, to); }
int SaveCalls::Link(const char* from, const char* to) { return ::link(from, to); }
int SaveCalls::Unlink(const char* path) { return ::unlink(path); }
int SaveCalls::MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }
int SaveCalls::RemoveFolder(const char* path) { return ::rmdir(path); }

namespace {
SaveCalls& SystemCalls() {
    static SaveCalls calls;
    return calls;
}
// Null means the system's calls. Each ScopedSaveCalls stores the value it found and restores it on
// destruction, so nested scopes must end in the reverse order of their start.
SaveCalls* current = nullptr;
}  // namespace

SaveCalls& CurrentSaveCalls() { return current ? *current : SystemCalls(); }

ScopedSaveCalls::ScopedSaveCalls(SaveCalls& calls) : previous_(current) { current = &calls; }
ScopedSaveCalls::~ScopedSaveCalls() { current = previous_; }

}  // namespace tundrix
