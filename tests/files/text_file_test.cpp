#include "files/text_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>
#include <tuple>

#include "files/field_views.h"
#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

TEST(SplitFields, CountsCommasAndKeepsTheRestInTheLastField) {
    struct Case { const char* name; const char* line; int n; std::vector<std::string> fields; int count; } cases[] = {
        {"plain", "a,b,c", 3, {"a", "b", "c"}, 3},
        {"empty middle", "a,,c", 3, {"a", "", "c"}, 3},
        {"trailing comma counts an empty field", "a,b,", 3, {"a", "b", ""}, 3},
        {"fewer fields than n", "a,b", 4, {"a", "b", "", ""}, 2},
        {"last field takes the rest", "a,b,c,d", 2, {"a", "b,c,d"}, 2},
        {"empty line", "", 3, {"", "", ""}, 1},
        {"only commas", ",,", 3, {"", "", ""}, 3},
        {"Japanese text", "北緯43°4′12.5″東経141°21′0.5″,644142,湿地", 3,
         {"北緯43°4′12.5″東経141°21′0.5″", "644142", "湿地"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = splitFields(c.line, c.n);
        EXPECT_EQ(r.fields, c.fields);
        EXPECT_EQ(r.count, c.count);
    }
}

// The views split sixteen and eight bytes at a time: commas on either side
// of a block's edge, next to bytes one away from a comma ("-" and "+"), in
// non-ASCII text and beyond the last field must give splitFields' fields.
TEST(SplitFields, ViewsGiveTheSameFields) {
    const std::string lines[] = {
        "",
        ",,,,,,,,,,,,,,,,,,,,",
        "1234567,-89,+1,-,+,--,,",
        "abcdefgh,ijklmnop,qrstuvw,xyz",
        "北緯44°15′29.5″東経141°7′56.3″,664131,584,983,5,標識,60.632,6,,,,,,,,地点0",
        "a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v",
        std::string(7, 'x') + "," + std::string(8, 'y') + "," + std::string(9, ',') + "\x81\x2C\xFF,z",
        std::string(15, 'x') + "," + std::string(15, 'y') + ",," + std::string(16, 'z') + "," + std::string(40, ','),
        std::string(16, 'x') + "," + std::string(31, 'y') + ",\x82\xA0,",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const auto want = splitFields(line, 16);
        const auto got = SplitFieldViews<16>(line);
        EXPECT_EQ(got.count, want.count);
        for (int i = 1; i <= 16; ++i) EXPECT_EQ(got[i], want[i]) << "field " << i;
    }
}

TEST(Cp932, RoundTripsSignsKanjiAndHalfWidthKatakana) {
    struct Case { const char* name; std::string utf8; std::string cp932; } cases[] = {
        {"degree, prime, double prime", "°′″", "\x81\x8B\x81\x8C\x81\x8D"},
        {"kanji", "北緯", "\x96\x6B\x88\xDC"},
        {"half-width katakana", "ﾎﾟｲﾝﾄ", "\xCE\xDF\xB2\xDD\xC4"},
        {"ascii", "12.5,8", "12.5,8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeCp932(c.utf8), c.cp932);
        EXPECT_EQ(DecodeCp932(c.cp932), c.utf8);
    }
}

TEST(Cp932, RefusesWhatItCannotHoldBothWays) {
    std::size_t at = 99;
    EXPECT_FALSE(EncodeCp932("ok😀", &at));  // never written as "?"
    EXPECT_EQ(at, 2u);
    EXPECT_FALSE(Cp932CanHold("한"));
    EXPECT_TRUE(Cp932CanHold("湿地"));
    EXPECT_FALSE(DecodeCp932("ab\x81", &at));  // lead byte cut short
    EXPECT_FALSE(DecodeCp932("\x81\x20"));     // invalid trail byte
    EXPECT_FALSE(DecodeCp932("\xA0"));
    // The converter writes these as other characters' codes; read back they
    // would be "\" and "~".
    EXPECT_FALSE(EncodeCp932("¥500", &at));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(EncodeCp932("a‾"));
    // Look-alikes typed by input methods keep the code a Shift-JIS editor writes.
    EXPECT_EQ(EncodeCp932("〜"), "\x81\x60");
    EXPECT_EQ(EncodeCp932("−"), "\x81\x7C");
}

TEST(TextLineReader, LinesEndsAndFaults) {
    auto r = TextLineReader::FromBytes("one\r\n\r\n\x96\x6B\r\nlast");
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "");
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "北");
    EXPECT_FALSE(r.AtEnd());
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "last");
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.ReadLine(line));
    EXPECT_EQ(r.LineNumber(), 4);

    auto bad = TextLineReader::FromBytes("ok\r\nbad\x81\r\nafter\r\n");
    ASSERT_TRUE(bad.ReadLine(line));
    EXPECT_FALSE(bad.ReadLine(line));
    EXPECT_EQ(bad.LineNumber(), 2);
    EXPECT_NE(bad.Error(), "");
    ASSERT_TRUE(bad.ReadLine(line));  // a bad line does not end the file
    EXPECT_EQ(line, "after");

    auto header = TextLineReader::FromBytes("header\r\n");
    ASSERT_TRUE(header.ReadLine(line));
    EXPECT_TRUE(header.AtEnd());
}

TEST(TextLineWriter, WritesCrLfAndRefusesUnholdableText) {
    TextLineWriter w;
    EXPECT_TRUE(w.WriteLine("北緯"));
    EXPECT_FALSE(w.WriteLine("😀"));
    EXPECT_FALSE(w.WriteLine("two\r\nlines"));  // would read back as two records
    EXPECT_FALSE(w.WriteLine("two\nlines"));
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(w.Bytes(), "\x96\x6B\x88\xDC\r\n");
}

// The reader once opened anything: a pipe waited for a writer for ever and a
// link to a device read what the device gave (endless zeros from /dev/zero).
TEST(TextLineReader, RefusesWhatIsNotARegularFile) {
    testing::TempDir dir;
    std::filesystem::create_symlink("/dev/null", dir / "null.pdt");
    std::filesystem::create_directory(dir / "folder.pdt");
    for (const char* name : {"null.pdt", "folder.pdt"}) {
        SCOPED_TRACE(name);
        const TextLineReader r(dir / name);
        EXPECT_FALSE(r.Ok());
        EXPECT_NE(r.Error().find("not a regular file"), std::string::npos) << r.Error();
    }

    // A pipe: a writer stands by, so that a reader that waits on the pipe gets
    // a line and the end, and the test shows the fault instead of hanging.
    const auto fifo = dir / "pipe.pdt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                (void)!::write(fd, "x\r\n", 3);
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const TextLineReader r(fifo);
    done = true;
    writer.join();
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.Error(), "not a regular file (a pipe)");
}

TEST(TextLineReader, BoundsTheFileAndEachLine) {
    testing::TempDir dir;
    // A sparse file one byte past the limit is refused by its size, unread.
    const auto huge = dir / "huge.tdt";
    { std::ofstream touch(huge); }
    std::filesystem::resize_file(huge, kMaxDataFileBytes + 1);
    const TextLineReader big(huge);
    EXPECT_FALSE(big.Ok());
    EXPECT_NE(big.Error().find("larger than"), std::string::npos) << big.Error();

    // A line of several megabytes is refused with a message, and the reader
    // goes on with the next line.
    auto r = TextLineReader::FromBytes("head\r\n" + std::string(3 << 20, 'a') + "\r\nnext\r\n");
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_FALSE(r.ReadLine(line));
    EXPECT_EQ(r.LineNumber(), 2);
    EXPECT_NE(r.Error().find("longer than"), std::string::npos) << r.Error();
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "next");
    // A line right at the limit is read.
    auto atLimit = TextLineReader::FromBytes(std::string(kMaxLineBytes, 'b'));
    ASSERT_TRUE(atLimit.ReadLine(line));
    EXPECT_EQ(line.size(), kMaxLineBytes);
}


// Files of megabytes are read into blocks of their own (not cleared first);
// the block of one file read and let go may hold the next: each reader must
// see its own file's lines, every one, and none of the other's.
TEST(TextLineReader, LargeFilesOneAfterAnotherReadAsThemselves) {
    testing::TempDir dir;
    const auto write = [&](const char* name, char mark, int lines) {
        std::ofstream out(dir / name, std::ios::binary);
        for (int i = 0; i < lines; ++i) out << mark << i << ",\x96\x6B\x88\xDC," << std::string(60, mark) << "\r\n";
        return dir / name;
    };
    const auto first = write("first.pdt", 'a', 40000);  // about 3 MB
    const auto second = write("second.pdt", 'b', 30000);
    for (const auto& [path, mark, lines] : {std::tuple{first, 'a', 40000}, std::tuple{second, 'b', 30000}}) {
        SCOPED_TRACE(path.string());
        TextLineReader r(path);
        ASSERT_TRUE(r.Ok()) << r.Error();
        std::string line;
        int n = 0;
        while (!r.AtEnd()) {
            ASSERT_TRUE(r.ReadLine(line)) << r.Error();
            ASSERT_EQ(line, std::string(1, mark) + std::to_string(n) + ",北緯," + std::string(60, mark));
            ++n;
        }
        EXPECT_EQ(n, lines);
    }
}

}  // namespace
}  // namespace tundrix
