#pragma once
// Number text as the entry boxes and the data files write it, read the same
// whatever the process locale says.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tundrix {

// Number parsing as the entry boxes and file readers do it: optional blanks
// around, optional sign, digits with at most one decimal point. A number
// beyond the range of a double is no number; one too small for it reads as 0.
std::optional<double> ParseDecimal(std::string_view text);
// The value of a text already checked to be [sign] digits [. digits], read
// with "." as the decimal point whatever the process locale says.
double DecimalTextValue(std::string_view text);
// A decimal integer that fits 16 bits (a decimal fraction rounds, ties to even).
std::optional<std::int16_t> ParseInt16(std::string_view text);
std::optional<std::int32_t> ParseInt32(std::string_view text);
// A decimal number held in single precision; nothing beyond its range.
std::optional<float> ParseSingle(std::string_view text);

// A decimal number as an item value or a set value is written (optional sign,
// digits with an optional fraction, an optional exponent; blanks around are
// ignored). Empty text, other forms and values beyond the range of a double
// fail; values below its range read as 0.
std::optional<double> ParseNumber(std::string_view text);
// Whether ParseNumber reads the text as a number, without forming the value
// where the form alone tells.
bool IsNumber(std::string_view text);
// The set value as a line description shows it: plain decimal, at most 15
// significant digits, no decimal point for a whole number.
std::string FormatSetValue(double value);

}  // namespace tundrix
