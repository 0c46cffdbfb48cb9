// Putting files on disk: what may be saved over, links, owners, and several
// files saved as one.

#include "files/safe_save.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "files/save_calls.h"
#include "files_fixtures.h"

namespace tundrix {
namespace {

using namespace tundrix::testing;

std::size_t EntriesIn(const std::filesystem::path& dir) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// The system's calls, but the ones `fails` picks fail with `error`.
class PickyCalls : public SaveCalls {
public:
    std::function<bool(const char* call)> fails = [](const char*) { return false; };
    int error = EIO;

    int ChangeOwner(int fd, uid_t owner, gid_t group) override {
        return Fail("ChangeOwner") ? -1 : SaveCalls::ChangeOwner(fd, owner, group);
    }
    int Rename(const char* from, const char* to) override {
        return Fail("Rename") ? -1 : SaveCalls::Rename(from, to);
    }

private:
    bool Fail(const char* call) {
        if (!fails(call)) return false;
        errno = error;
        return true;
    }
};

TEST(SaveFileAtomically, ReplacesOnSuccessAndLeavesTheOldFileOnFailure) {
    ScratchDir dir;
    const auto target = dir / "data.pdt";
    ASSERT_TRUE(SaveFileAtomically(target, "old\r\n").Ok());
    EXPECT_EQ(ReadBytes(target), "old\r\n");
    ASSERT_TRUE(SaveFileAtomically(target, "new\r\n").Ok());
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    // Only the target is left in the folder: no temporary file stays behind.
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // A target that is a folder cannot be replaced: the save fails and the
    // folder is untouched.
    std::filesystem::create_directory(dir / "folder.pdt");
    EXPECT_FALSE(SaveFileAtomically(dir / "folder.pdt", "x").Ok());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pdt"));
    EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    EXPECT_FALSE(SaveFileAtomically(dir / "missing" / "x.pdt", "x").Ok());
}

// Saving over a pipe or a device node once replaced the node with a regular
// file (as root, an export to /dev/null replaced /dev/null).
TEST(SaveFileAtomically, SpecialFilesAreRefusedAndKept) {
    ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe", dir / "link-to-pipe");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = (dir / "sock").string();
    ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
    sockPath.copy(addr.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    std::vector<std::string> names = {"pipe", "link-to-pipe", "sock"};
    // A device node of our own (the one /dev/null is) where the system lets us make one.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) names.push_back("null");
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const std::string error = SaveFileAtomically(dir / name, "bytes\r\n").Reason();
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::is_regular_file(dir / name));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-pipe"));
    EXPECT_EQ(EntriesIn(dir.Path()), names.size());
    ::close(sock);
}

// A dangling link was replaced by a regular file, although a save keeps links.
TEST(SaveFileAtomically, ALinkStaysALinkAndADanglingOneGetsItsFile) {
    ScratchDir dir;
    std::filesystem::create_directory(dir / "real");
    std::filesystem::create_symlink("real/data.tdt", dir / "link.tdt");
    std::filesystem::create_symlink("link.tdt", dir / "second.tdt");  // a link to a link
    ASSERT_TRUE(SaveFileAtomically(dir / "second.tdt", "first\r\n").Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tdt"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "second.tdt"));
    EXPECT_EQ(ReadBytes(dir / "real" / "data.tdt"), "first\r\n");
    ASSERT_TRUE(SaveFileAtomically(dir / "link.tdt", "again\r\n").Ok());
    EXPECT_EQ(ReadBytes(dir / "real" / "data.tdt"), "again\r\n");
    EXPECT_EQ(EntriesIn(dir / "real"), 1u);

    // A loop of links fails and leaves the links as they are.
    std::filesystem::create_symlink("loop-b", dir / "loop-a");
    std::filesystem::create_symlink("loop-a", dir / "loop-b");
    EXPECT_FALSE(SaveFileAtomically(dir / "loop-a", "x").Ok());
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "loop-a"));
    EXPECT_EQ(EntriesIn(dir.Path()), 5u);
}

// A save of a file that belongs to another user gave it to the saver.
TEST(SaveFileAtomically, KeepsOwnerAndGroupOrRefuses) {
    ScratchDir dir;
    const auto target = dir / "theirs.pdt";
    WriteBytes(target, "old\r\n");
    if (::chown(target.c_str(), 4242, 4343) != 0) GTEST_SKIP() << "only root may give a file away";
    ::chmod(target.c_str(), 0664);
    ASSERT_TRUE(SaveFileAtomically(target, "new\r\n").Ok());
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);

    // Where the system does not allow it, the save says so and changes nothing.
    PickyCalls calls;
    calls.fails = [](const char* call) { return std::string(call) == "ChangeOwner"; };
    calls.error = EPERM;
    ScopedSaveCalls use(calls);
    const std::string error = SaveFileAtomically(target, "newer\r\n").Reason();
    EXPECT_NE(error.find("cannot keep the owner and group"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

TEST(SaveFilesTogether, AFailedRenamePutsBackWhatWasAlreadyInPlace) {
    ScratchDir dir;
    WriteBytes(dir / "a.map", "old a\r\n");
    WriteBytes(dir / "c.pdt", "old c\r\n");
    const std::vector<FileToSave> files = {
        {dir / "a.map", "new a\r\n"}, {dir / "b.ldt", "new b\r\n"}, {dir / "c.pdt", "new c\r\n"}};
    for (int failing = 1; failing <= 3; ++failing) {
        SCOPED_TRACE(failing);
        PickyCalls calls;
        int renames = 0;
        calls.fails = [&](const char* call) { return std::string(call) == "Rename" && ++renames == failing; };
        {
            ScopedSaveCalls use(calls);
            EXPECT_FALSE(SaveFilesTogether(files).Ok());
        }
        EXPECT_EQ(ReadBytes(dir / "a.map"), "old a\r\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "b.ldt"));
        EXPECT_EQ(ReadBytes(dir / "c.pdt"), "old c\r\n");
        EXPECT_EQ(EntriesIn(dir.Path()), 2u);
    }
    ASSERT_TRUE(SaveFilesTogether(files).Ok());
    for (const auto& f : files) EXPECT_EQ(ReadBytes(f.path), f.bytes);
    EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

TEST(CreatedFolders, GoAgainUnlessKept) {
    ScratchDir dir;
    {
        CreatedFolders folders;
        ASSERT_TRUE(folders.Create(dir / "new" / "deeper").Ok());
        EXPECT_TRUE(std::filesystem::is_directory(dir / "new" / "deeper"));
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "new"));
    {
        CreatedFolders folders;
        ASSERT_TRUE(folders.Create(dir / "kept/").Ok());
        folders.Keep();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir / "kept"));
    WriteBytes(dir / "plain", "x");
    CreatedFolders folders;
    EXPECT_FALSE(folders.Create(dir / "plain" / "sub").Ok());
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// A file sent in uneven pieces, past several blocks, lands byte for byte; a
// producer that gives up leaves the old file and nothing beside it.
TEST(SaveFileStreamed, WritesThePiecesInOrderOrNothing) {
    ScratchDir dir;
    const auto target = dir / "big.geojson";
    std::string whole;
    for (int i = 0; whole.size() < (1u << 20) + 12345; ++i) whole += "feature " + std::to_string(i) + " 地点\n";
    const auto send = [&](const ByteSink& sink) {
        for (std::size_t at = 0, n = 1; at < whole.size(); at += n, n = n * 7 % 100003 + 1)
            if (!sink(std::string_view(whole).substr(at, n))) return Status(Failure{"refused"});
        return Status();
    };
    ASSERT_TRUE(SaveFileStreamed(target, send).Ok());
    EXPECT_EQ(ReadBytes(target), whole);

    EXPECT_EQ(SaveFileStreamed(target, [](const ByteSink& sink) {
                  sink("half a file");
                  return Status(Failure{"the data could not be read"});
              }).Reason(),
              "the data could not be read");
    EXPECT_EQ(ReadBytes(target), whole);
    EXPECT_EQ(EntriesIn(dir.Path()), 1u);

    // No temporary can be made: the producer is never asked.
    bool asked = false;
    EXPECT_NE(SaveFileStreamed(dir / "missing" / "x.geojson",
                               [&](const ByteSink&) {
                                   asked = true;
                                   return Status();
                               }).Reason(),
              "");
    EXPECT_FALSE(asked);
}

}  // namespace
}  // namespace tundrix
