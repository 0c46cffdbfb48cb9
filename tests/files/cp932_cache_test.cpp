// The character tables of the fast CP932 conversion against the system's
// converter, code by code: whatever the fast way takes must come out exactly
// as the converter gives it, and it must take every code the converter takes.

#include "files/cp932_cache.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>

namespace tundrix {
namespace {

std::optional<std::string> ByIconv(const char* to, const char* from, std::string_view in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (r != 0 || inLeft != 0) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

bool NoLookAlike(char32_t, char32_t) { return false; }

TEST(Cp932Cache, EveryCodeOfOneOrTwoBytesDecodesAsTheConverterDecodesIt) {
    int taken = 0;
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = -1; trail < 256; ++trail) {
            std::string code(1, static_cast<char>(lead));
            if (trail >= 0) code += static_cast<char>(trail);
            const auto fast = DecodeCp932Cached(code);
            const auto slow = ByIconv("UTF-8", "CP932", code);
            SCOPED_TRACE(::testing::Message() << std::hex << lead << " " << trail);
            if (fast) {
                ASSERT_TRUE(slow);
                ASSERT_EQ(*fast, *slow);
                ++taken;
            } else {
                ASSERT_FALSE(slow);
            }
        }
    }
    EXPECT_GT(taken, 7000);  // the double-byte codes of CP932, and more
}

TEST(Cp932Cache, EveryCharacterOfTheBasicPlaneEncodesAsTheConverterEncodesIt) {
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string utf8;
        if (c < 0x80) utf8 = std::string(1, static_cast<char>(c));
        else if (c < 0x800) utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        const auto fast = EncodeCp932Cached(utf8, NoLookAlike);
        if (!fast) continue;  // left to the whole-line conversion
        SCOPED_TRACE(::testing::Message() << std::hex << static_cast<unsigned>(c));
        const auto slow = ByIconv("CP932", "UTF-8", utf8);
        ASSERT_TRUE(slow);
        ASSERT_EQ(*fast, *slow);
        ASSERT_EQ(ByIconv("UTF-8", "CP932", *fast), utf8);  // comes back as itself
    }
}

// ASCII goes eight bytes at a time up to the first byte that is not ASCII:
// runs of every length before, between and after other characters, and
// appended after text already there, come out as the converter gives them.
TEST(Cp932Cache, AsciiRunsOfEveryLengthAroundOtherCharacters) {
    // Up to two blocks of sixteen and one more on either side.
    const std::string ascii = "0123456789,abcdefghij.ABCDEFGHIJKLMN";
    const std::string others[] = {"北緯", "°", "ｱ", "″東経"};
    for (std::size_t before = 0; before <= 33; ++before) {
        for (std::size_t after = 0; after <= 33; ++after) {
            for (const auto& other : others) {
                const std::string utf8 = ascii.substr(0, before) + other + ascii.substr(ascii.size() - after) + other;
                SCOPED_TRACE(utf8);
                const auto cp932 = ByIconv("CP932", "UTF-8", utf8);
                ASSERT_TRUE(cp932);
                EXPECT_EQ(EncodeCp932Cached(utf8, NoLookAlike), cp932);
                EXPECT_EQ(DecodeCp932Cached(*cp932), utf8);
                std::string appended = "x,";
                ASSERT_TRUE(EncodeCp932CachedAppend(utf8, appended, NoLookAlike));
                EXPECT_EQ(appended, "x," + *cp932);
            }
        }
    }
}

TEST(Cp932Cache, LeavesWhatItCannotTakeToTheWholeLineConversion) {
    EXPECT_FALSE(DecodeCp932Cached("abc\x81"));          // a lead byte at the end
    EXPECT_FALSE(DecodeCp932Cached("\x81\x20"));         // no such code
    EXPECT_FALSE(EncodeCp932Cached("a\xE3\x81", NoLookAlike));  // a cut character
    EXPECT_FALSE(EncodeCp932Cached("\xF0\x9F\x98\x80", NoLookAlike));  // beyond the basic plane
    EXPECT_FALSE(EncodeCp932Cached("\xC0\x80", NoLookAlike));          // an overlong form
    EXPECT_EQ(EncodeCp932Cached("北緯43°", NoLookAlike), std::string("\x96\x6B\x88\xDC" "43\x81\x8B"));
}

}  // namespace
}  // namespace tundrix
