#include "files/text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/sheet_record_bytes.h"

namespace tundrix {
namespace {

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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

TEST(SaveFileAtomically, ReplacesOnSuccessAndLeavesTheOldFileOnFailure) {
    testing::TempDir dir;
    const auto target = dir / "data.pdt";
    ASSERT_EQ(SaveFileAtomically(target, "old\r\n"), "");
    EXPECT_EQ(ReadAll(target), "old\r\n");
    ASSERT_EQ(SaveFileAtomically(target, "new\r\n"), "");
    EXPECT_EQ(ReadAll(target), "new\r\n");
    // Only the target is left in the folder: no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // A target that is a folder cannot be replaced: the save fails and the
    // folder is untouched.
    std::filesystem::create_directory(dir / "folder.pdt");
    EXPECT_NE(SaveFileAtomically(dir / "folder.pdt", "x"), "");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.pdt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
    EXPECT_NE(SaveFileAtomically(dir / "missing" / "x.pdt", "x"), "");
}

}  // namespace
}  // namespace tundrix
