// Faults injected into saves: each system call of a save fails in turn, for
// every file kind, and a real full disk on a small file system. After any
// failure the previous file must keep every byte and no temporary may stay.

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>

#include "files/file_commands.h"
#include "files/safe_save.h"
#include "files/save_calls.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

std::size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// The system's calls, but call number `failAt` (counting from 1) fails with
// EIO. Removing a temporary or a folder is clean-up after a failure and is
// neither counted nor failed.
class FailingCalls : public SaveCalls {
public:
    explicit FailingCalls(int failAt) : failAt_(failAt) {}
    int calls = 0;

    int MakeTemporary(char* t) override { return Fail() ? -1 : SaveCalls::MakeTemporary(t); }
    ssize_t Write(int fd, const void* d, std::size_t n) override { return Fail() ? -1 : SaveCalls::Write(fd, d, n); }
    ssize_t ReadAt(int fd, void* d, std::size_t n, off_t o) override {
        return Fail() ? -1 : SaveCalls::ReadAt(fd, d, n, o);
    }
    int Sync(int fd) override { return Fail() ? -1 : SaveCalls::Sync(fd); }
    int Close(int fd) override {
        // A failed close still releases the descriptor, as the system's does.
        if (Fail()) {
            SaveCalls::Close(fd);
            errno = EIO;
            return -1;
        }
        return SaveCalls::Close(fd);
    }
    int ChangeOwner(int fd, uid_t u, gid_t g) override { return Fail() ? -1 : SaveCalls::ChangeOwner(fd, u, g); }
    int ChangeMode(int fd, mode_t m) override { return Fail() ? -1 : SaveCalls::ChangeMode(fd, m); }
    int Rename(const char* a, const char* b) override { return Fail() ? -1 : SaveCalls::Rename(a, b); }
    int Link(const char* a, const char* b) override { return Fail() ? -1 : SaveCalls::Link(a, b); }
    int MakeFolder(const char* p, mode_t m) override { return Fail() ? -1 : SaveCalls::MakeFolder(p, m); }

private:
    bool Fail() {
        if (++calls != failAt_) return false;
        errno = EIO;
        return true;
    }
    int failAt_;
};

struct SaveKind {
    const char* file;
    std::function<FileResult(const std::filesystem::path&)> save;
};

std::vector<SaveKind> SaveKinds(const SurveyData& d, const ViewRange& v) {
    return {
        {"old.tdx", [=](const auto& p) { return SaveProjectFile(p, d, v); }},
        {"old.map", [=](const auto& p) { return SaveAreaFile(p, v); }},
        {"old.ldt", [=](const auto& p) { return SaveLineFile(p, d); }},
        {"old.pdt", [=](const auto& p) { return SavePointFile(p, d); }},
        {"old.csv", [=](const auto& p) { return SavePointFile(p, d); }},
        {"old.tdt", [=](const auto& p) { return SaveTextFile(p, d); }},
    };
}

TEST(SaveFaults, EachCallOfASaveFailingInTurnLeavesTheOldFile) {
    ScratchDir dir;
    const std::string old = "the previous contents\r\n";
    for (const auto& k : SaveKinds(ExampleData(), ExampleView())) {
        SCOPED_TRACE(k.file);
        const auto target = dir / k.file;
        int failAt = 1;
        for (;; ++failAt) {
            SCOPED_TRACE(failAt);
            WriteBytes(target, old);
            const std::size_t entries = EntriesIn(dir.Path());
            FailingCalls calls(failAt);
            FileResult r;
            {
                ScopedSaveCalls use(calls);
                r = k.save(target);
            }
            if (calls.calls < failAt) {  // every call made succeeded
                ASSERT_TRUE(r.Ok()) << r.Reason();
                EXPECT_NE(ReadBytes(target), old);
                break;
            }
            EXPECT_FALSE(r.Ok());
            EXPECT_FALSE(r.Reason().empty());
            EXPECT_EQ(ReadBytes(target), old);
            EXPECT_EQ(EntriesIn(dir.Path()), entries);
        }
        // Temporary, write, permissions, sync, read back, close, rename.
        EXPECT_GE(failAt, 8);
    }
}

// The streamed save (an export written as it is made) under the same
// faults, and a disk that gives back other bytes than it was given.
TEST(SaveFaults, AStreamedSaveFailingAnywhereLeavesTheOldFile) {
    ScratchDir dir;
    const auto target = dir / "old.geojson";
    const std::string old = "the previous contents\r\n";
    const std::string piece(100000, 'x');
    const auto send = [&](const ByteSink& sink) {
        for (int i = 0; i < 6; ++i)
            if (!sink(piece)) break;
        return Status();
    };
    int failAt = 1;
    for (;; ++failAt) {
        SCOPED_TRACE(failAt);
        WriteBytes(target, old);
        FailingCalls calls(failAt);
        std::string error;
        {
            ScopedSaveCalls use(calls);
            error = SaveFileStreamed(target, send).Reason();
        }
        if (calls.calls < failAt) {
            ASSERT_EQ(error, "");
            EXPECT_EQ(ReadBytes(target).size(), 6 * piece.size());
            break;
        }
        EXPECT_NE(error, "");
        EXPECT_EQ(ReadBytes(target), old);
        EXPECT_EQ(EntriesIn(dir.Path()), 1u);
    }
    EXPECT_GE(failAt, 9);  // three block writes and two block reads among them

    struct Garbling : SaveCalls {
        ssize_t ReadAt(int fd, void* d, std::size_t n, off_t o) override {
            const ssize_t got = SaveCalls::ReadAt(fd, d, n, o);
            if (got > 0 && o > 0) static_cast<char*>(d)[got / 2] ^= 1;
            return got;
        }
    } garbling;
    WriteBytes(target, old);
    ScopedSaveCalls use(garbling);
    EXPECT_EQ(SaveFileStreamed(target, send).Reason(), "the file written does not read back as it was written");
    EXPECT_EQ(ReadBytes(target), old);
}

TEST(SaveFaults, SeveralFilesStayAllOldOrBecomeAllNew) {
    ScratchDir dir;
    const std::vector<FileToSave> files = {
        {dir / "a.map", "new a\r\n"}, {dir / "sub" / "b.ldt", "new b\r\n"}, {dir / "c.pdt", "new c\r\n"}};
    for (int failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        WriteBytes(dir / "a.map", "old a\r\n");
        WriteBytes(dir / "c.pdt", "old c\r\n");
        FailingCalls calls(failAt);
        std::string error;
        {
            ScopedSaveCalls use(calls);
            CreatedFolders folders;
            error = folders.Create(dir / "sub").Reason();
            if (error.empty()) error = SaveFilesTogether(files).Reason();
            if (error.empty()) folders.Keep();
        }
        if (error.empty()) {
            // A call that has a way round (a file system without hard links)
            // may fail and the save still succeed, but then wholly.
            for (const auto& f : files) EXPECT_EQ(ReadBytes(f.path), f.bytes);
            EXPECT_EQ(EntriesIn(dir.Path()), 3u);
            std::filesystem::remove_all(dir / "sub");
            if (calls.calls < failAt) break;
            continue;
        }
        EXPECT_EQ(ReadBytes(dir / "a.map"), "old a\r\n");
        EXPECT_EQ(ReadBytes(dir / "c.pdt"), "old c\r\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
        EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    }
}

// A real full disk: a file system of 64 KiB, filled to the last byte. It is
// mounted in a mount namespace of a child process of its own, so that it
// never shows outside the test, whatever happens to the test.
int SaveOntoAFullDisk(const std::filesystem::path& mountPoint) {
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    if (::mount("tundrix-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) return 77;
    int failures = 0;
    const std::string old = "the previous contents\r\n";
    for (const auto& k : SaveKinds(ExampleData(), ExampleView())) {
        const auto target = mountPoint / k.file;
        WriteBytes(target, old);
        {
            std::ofstream filler(mountPoint / "filler", std::ios::binary);
            const std::string block(4096, 'x');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
            }
        }
        const FileResult r = k.save(target);
        const bool kept = ReadBytes(target) == old && EntriesIn(mountPoint) == 2;
        if (r.Ok() || r.Reason().empty() || !kept) {
            std::cerr << k.file << ": saved " << r.Ok() << " (" << r.Reason() << "), old file kept " << kept << "\n";
            ++failures;
        }
        std::filesystem::remove(mountPoint / "filler");
        std::filesystem::remove(target);
    }
    return failures == 0 ? 0 : 1;
}

TEST(SaveFaults, AFullDiskLeavesTheOldFile) {
    ScratchDir dir;
    const auto mountPoint = dir / "small";
    std::filesystem::create_directory(mountPoint);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(SaveOntoAFullDisk(mountPoint));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no small file system can be mounted here (it needs the right to make a mount namespace)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tundrix
