// The command line of the program and the message by which a second start
// hands its project file to the running program.

#include "app/launch.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

namespace fs = std::filesystem;

TEST(LaunchArguments, TheFirstArgumentThatIsNoOptionIsTheFileTakenFromTheStartFolder) {
    struct Row {
        std::vector<std::string> args;
        std::optional<std::string> file;
        bool version;
    };
    // Relative paths are joined to the start folder and normalised, so "../b/./a.tdx" from
    // "/work/here" becomes "/work/b/a.tdx".
    const Row rows[] = {
        {{}, std::nullopt, false},
        {{"/data/a.tdx"}, "/data/a.tdx", false},
        {{"a.tdx"}, "/work/here/a.tdx", false},
        {{"../b/./a.tdx"}, "/work/b/a.tdx", false},
        {{"a.tdx", "b.tdx"}, "/work/here/a.tdx", false},       // later ones passed over
        {{"--bogus", "-x", "a.tdx"}, "/work/here/a.tdx", false},  // options passed over
        {{"--", "-a.tdx"}, "/work/here/-a.tdx", false},        // "--" ends the options
        {{"-"}, "/work/here/-", false},                        // a lone "-" is no option
        {{"", "a.tdx"}, "/work/here/a.tdx", false},
        {{"--version"}, std::nullopt, true},
        {{"a.tdx", "--version"}, "/work/here/a.tdx", true},
        {{"--", "--version"}, "/work/here/--version", false},
        {{"データ/調査 1.tdx"}, "/work/here/データ/調査 1.tdx", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.args.empty() ? std::string("(none)") : r.args.front());
        const LaunchRequest got = ParseLaunchArguments(r.args, "/work/here");
        EXPECT_EQ(got.file, r.file);
        EXPECT_EQ(got.version, r.version);
    }
}

// substr clamps the last slice, so it may be shorter than piece; piece must not be zero, or at
// never advances and the loop never ends.
OpenRequestReader::State ReadWhole(OpenRequestReader& reader, const std::string& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece) reader.Feed(std::string_view(bytes).substr(at, piece));
    return reader.Current();
}

TEST(OpenRequest, ReadsBackWhatItWrotePieceByPiece) {
    // The third path is a slash plus kMaxOpenRequestPath − 1 bytes, so its length is exactly
    // kMaxOpenRequestPath, the longest that encodes; the path one byte longer is refused below.
    const std::string paths[] = {"/a", "/home/u/調査/survey 1.tdx", "/" + std::string(kMaxOpenRequestPath - 1, 'x')};
    for (const std::string& path : paths) {
        const std::string message = EncodeOpenRequest(path);
        ASSERT_FALSE(message.empty());
        // Pieces of 1 and 7 bytes split the header and the path at many points; the whole size
        // feeds the message in one call.
        for (std::size_t piece : {std::size_t{1}, std::size_t{7}, message.size()}) {
            SCOPED_TRACE(path.substr(0, 30) + " in pieces of " + std::to_string(piece));
            OpenRequestReader reader;
            EXPECT_EQ(ReadWhole(reader, message, piece), OpenRequestReader::State::Complete);
            EXPECT_EQ(reader.Path(), path);
        }
    }
    // A tag, a space, the path's length in bytes in decimal, a newline, then the path: "/a/b.tdx"
    // is 8 bytes.
    EXPECT_EQ(EncodeOpenRequest("/a/b.tdx"), "TUNDRIX-OPEN 8\n/a/b.tdx");
    OpenRequestReader partial;
    EXPECT_EQ(partial.Feed("TUNDRIX-OPEN 8\n/a/b"), OpenRequestReader::State::NeedMore);
}

TEST(OpenRequest, RefusesWhatIsNotAWholeMessageOfOneAbsolutePath) {
    // The encoder answers a refusal with an empty string: for a relative path, an overlong path,
    // an embedded NUL, or bytes that are not UTF-8.
    EXPECT_EQ(EncodeOpenRequest("relative.tdx"), "");
    EXPECT_EQ(EncodeOpenRequest("/" + std::string(kMaxOpenRequestPath, 'x')), "");
    EXPECT_EQ(EncodeOpenRequest(std::string("/a\0b", 4)), "");
    EXPECT_EQ(EncodeOpenRequest("/a\xff.tdx"), "");

    struct Row {
        const char* what;
        std::string bytes;
    };
    // Each row breaks exactly one rule of the format, so a reader that let any rule slip would
    // report that row as not refused.
    const Row rows[] = {
        {"another tag", "TUNDRIX-SHOW 2\n/a"},
        {"no length", "TUNDRIX-OPEN \n/a"},
        {"zero length", "TUNDRIX-OPEN 0\n"},
        {"leading zero", "TUNDRIX-OPEN 02\n/a"},
        {"a sign", "TUNDRIX-OPEN -2\n/a"},
        {"too long", "TUNDRIX-OPEN 4097\n/"},
        {"five digits", "TUNDRIX-OPEN 12345\n/a"},
        {"relative", "TUNDRIX-OPEN 3\nabc"},
        {"a NUL", std::string("TUNDRIX-OPEN 3\n/a\0", 18)},
        {"not UTF-8", "TUNDRIX-OPEN 3\n/\xc0\xaf"},
        {"a surrogate", "TUNDRIX-OPEN 4\n/\xed\xa0\x80"},
        {"bytes after the path", "TUNDRIX-OPEN 2\n/a\n"},
        {"bytes after the raise", "TUNDRIX-RAISE\nx"},
        {"a raise cut short", "TUNDRIX-RAIS\n"},
        {"the raise and the open mixed", "TUNDRIX-ROPEN 2\n/a"},
        // Found by the fuzzer: the raise tag with a length read as an open request.
        {"the raise tag with a length", "TUNDRIX-RAISE2\n/a"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OpenRequestReader reader;
        // Feeding one byte at a time checks that the refusal holds however the bytes are split.
        EXPECT_EQ(ReadWhole(reader, r.bytes, 1), OpenRequestReader::State::Refused);
        EXPECT_EQ(reader.Path(), "");
    }
    // The raise message alone, in any pieces: complete, no path.
    for (std::size_t piece : {1u, 3u, 64u}) {
        OpenRequestReader raise;
        EXPECT_EQ(ReadWhole(raise, std::string(kRaiseRequest), piece), OpenRequestReader::State::Complete);
        EXPECT_TRUE(raise.IsRaise());
        EXPECT_EQ(raise.Path(), "");
    }
    // Once refused, it stays so; a whole message takes nothing more.
    OpenRequestReader done;
    // After a complete message, any further byte refuses the whole stream.
    EXPECT_EQ(done.Feed("TUNDRIX-OPEN 2\n/a"), OpenRequestReader::State::Complete);
    EXPECT_EQ(done.Feed("x"), OpenRequestReader::State::Refused);
}

TEST(OpenRequest, OnlyARegularFileIsOpened) {
    testing::TempDir dir;
    std::ofstream(dir / "a.tdx") << "x";
    fs::create_symlink(dir / "a.tdx", dir / "link.tdx");
    fs::create_directory(dir / "folder.tdx");
    // A regular file and a symlink to it are accepted; a directory, a missing file, a device and a
    // relative path are not.
    EXPECT_TRUE(IsOpenableHandedFile((dir / "a.tdx").string()));
    EXPECT_TRUE(IsOpenableHandedFile((dir / "link.tdx").string()));  // read as the file it names
    EXPECT_FALSE(IsOpenableHandedFile((dir / "folder.tdx").string()));
    EXPECT_FALSE(IsOpenableHandedFile((dir / "missing.tdx").string()));
    EXPECT_FALSE(IsOpenableHandedFile("/dev/null"));
    EXPECT_FALSE(IsOpenableHandedFile("a.tdx"));
}

}  // namespace
}  // namespace tundrix
