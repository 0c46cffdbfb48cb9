#pragma once
// The system calls through which every save changes the disk, behind one
// seam: the program uses the system's own, and a test puts in calls that fail
// one after another to see that no failure leaves a damaged file behind.

#include <sys/types.h>

#include <cstddef>

namespace tundrix {

class SaveCalls {
public:
    virtual ~SaveCalls() = default;
    // Each returns what the system call of its name returns and sets errno
    // as that call does.
    virtual int MakeTemporary(char* pathTemplate);  // mkostemp with O_CLOEXEC
    virtual ssize_t Write(int fd, const void* data, std::size_t size);
    virtual ssize_t ReadAt(int fd, void* data, std::size_t size, off_t offset);
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
    virtual int ChangeMode(int fd, mode_t mode);
    virtual int Rename(const char* from, const char* to);
    virtual int Link(const char* from, const char* to);
    virtual int Unlink(const char* path);
    virtual int MakeFolder(const char* path, mode_t mode);
    virtual int RemoveFolder(const char* path);
};

// The calls saves use now: the system's, unless a test has put others in.
SaveCalls& CurrentSaveCalls();

// Puts `calls` in place of the current ones for its lifetime (tests only;
// the program runs on one thread).
class ScopedSaveCalls {
public:
    explicit ScopedSaveCalls(SaveCalls& calls);
    ~ScopedSaveCalls();
    ScopedSaveCalls(const ScopedSaveCalls&) = delete;
    ScopedSaveCalls& operator=(const ScopedSaveCalls&) = delete;

private:
    SaveCalls* previous_;
};

}  // namespace tundrix
