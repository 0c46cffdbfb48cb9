/*
 * Tests the number text helpers. ParseNumber turns text into an optional double. The cases show
 * that it accepts surrounding spaces and tabs, a sign, an exponent, and a leading or trailing
 * point. It refuses empty text, commas, hexadecimal, inf, nan, an inner space, and values beyond
 * the double range, while a tiny exponent reads as 0. IsNumber must agree with whether ParseNumber
 * gives a value. FormatSetValue must write plain decimals.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

namespace tundrix {
namespace {

TEST(ParseNumber, Forms) {
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"5", 5.0},       {" -2.5 ", -2.5}, {"+7", 7.0},     {"1e3", 1000.0}, {"2.5E-1", 0.25},
        {".5", 0.5},      {"5.", 5.0},      {"", {}},        {"  ", {}},      {"abc", {}},
        {"1,000", {}},    {"1e", {}},       {"--1", {}},     {"inf", {}},     {"nan", {}},
        {"0x10", {}},     {"1e400", {}},    {"1e-400", 0.0}, {"12 3", {}},    {"\t4\t", 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNumber(c.text), c.value);
        EXPECT_EQ(IsNumber(c.text), c.value.has_value());
    }
}

// IsNumber tells what ParseNumber would, also at the top of the range of a
// double, where the form alone cannot.
TEST(ParseNumber, IsNumberAgreesNearTheLimits) {
    // These values sit near the largest double or use long mantissas, leading zeros and large
    // exponents, where the written form alone cannot tell whether the value overflows. The test
    // asks only that the two functions agree.
    const char* texts[] = {"1.7976931348623157e308", "1.7976931348623159e308", "17976931348623157e292",
                           "0.0000001e315",          "999e306",                "9e308",
                           "1e308",                  "1e309",                  "-1e309",
                           "0e999999",               "00000000000000000001e300", "1e-999999",
                           "1e+0300",                ".1e301",                 "1e99999999999"};
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        EXPECT_EQ(IsNumber(t), ParseNumber(t).has_value());
    }
}

TEST(FormatSetValue, PlainDecimal) {
    EXPECT_EQ(FormatSetValue(5), "5");
    EXPECT_EQ(FormatSetValue(-2.5), "-2.5");
    EXPECT_EQ(FormatSetValue(0.1), "0.1");
    // No exponent form is used: 1e20 is written out as a 1 followed by twenty zeros.
    EXPECT_EQ(FormatSetValue(1e20), "100000000000000000000");
    EXPECT_EQ(FormatSetValue(1.5e-7), "0.00000015");
    // One third is written with fifteen significant digits.
    EXPECT_EQ(FormatSetValue(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(FormatSetValue(0), "0");
}

}  // namespace
}  // namespace tundrix
