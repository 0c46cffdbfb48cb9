#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <limits>

namespace tundrix {

namespace {

// The value of [sign] digits [. digits]; nothing when it is beyond the range
// of a double (a field of four hundred nines once read as 0), and 0 when it is
// too small for one.
std::optional<double> FixedValue(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double v = 0;
    // from_chars ignores the locale: a decimal comma setting cannot change
    // what "5.2" means in a data file.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large when a digit other than 0 stands before the point.
        const std::string_view whole = text.substr(0, text.find('.'));
        if (whole.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
        v = 0;
    } else if (r.ec != std::errc()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

}  // namespace

std::optional<double> ParseDecimal(std::string_view text) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] == ' ') ++i;
    while (n > i && text[n - 1] == ' ') --n;
    if (i == n) return std::nullopt;
    std::size_t j = i;
    if (text[j] == '+' || text[j] == '-') ++j;
    bool digits = false, point = false;
    for (std::size_t k = j; k < n; ++k) {
        const char c = text[k];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) return std::nullopt;
    return FixedValue(text.substr(i, n - i));
}

double DecimalTextValue(std::string_view text) { return FixedValue(text).value_or(0); }

namespace {
template <typename Int>
std::optional<Int> ParseIntOf(std::string_view text) {
    const auto d = ParseDecimal(text);
    if (!d) return std::nullopt;
    const double r = std::nearbyint(*d);
    if (r < std::numeric_limits<Int>::min() || r > std::numeric_limits<Int>::max()) return std::nullopt;
    return static_cast<Int>(r);
}
}  // namespace

std::optional<float> ParseSingle(std::string_view text) {
    const auto d = ParseDecimal(text);
    // Beyond the range of a single, the number has no single value.
    if (!d || std::abs(*d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<std::int16_t> ParseInt16(std::string_view text) { return ParseIntOf<std::int16_t>(text); }
std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseIntOf<std::int32_t>(text); }

namespace {

// The form of an item value, checked: where the mantissa starts, and about
// the decimal exponent of the value (to tell overflow from underflow).
struct NumberForm {
    bool ok = false;
    bool negative = false;
    std::string_view body;  // the text from the mantissa on
    bool nonZeroSeen = false;
    std::int64_t magnitude = 0;  // the value is below 10 ^ (magnitude + exponent)
    std::int64_t exponent = 0;
};

NumberForm ScanNumber(std::string_view text) {
    NumberForm f;
    std::size_t i = 0, n = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(text[i])) ++i;
    while (n > i && blank(text[n - 1])) --n;
    std::string_view t = text.substr(i, n - i);
    std::size_t p = 0;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) f.negative = t[p++] == '-';
    const std::size_t mantissaStart = p;
    std::size_t digits = 0;
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
        if (t[p] != '0' && !f.nonZeroSeen) {
            f.nonZeroSeen = true;
            f.magnitude = 0;
        }
        if (f.nonZeroSeen) ++f.magnitude;
        ++digits, ++p;
    }
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (t[p] != '0' && !f.nonZeroSeen) f.nonZeroSeen = true;
            if (!f.nonZeroSeen) --f.magnitude;
            ++digits, ++p;
        }
    }
    if (digits == 0) return f;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) expNegative = t[p++] == '-';
        const std::size_t expStart = p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (f.exponent < 100000) f.exponent = f.exponent * 10 + (t[p] - '0');
            ++p;
        }
        if (p == expStart) return f;
        if (expNegative) f.exponent = -f.exponent;
    }
    if (p != t.size()) return f;
    f.body = t.substr(mantissaStart);
    f.ok = true;
    return f;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
    const NumberForm f = ScanNumber(text);
    if (!f.ok) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(f.body.data(), f.body.data() + f.body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double fails; too small reads as zero.
        if (f.nonZeroSeen && f.magnitude + f.exponent > 0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || end != f.body.data() + f.body.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return f.negative ? -value : value;
}

bool IsNumber(std::string_view text) {
    // The form of ScanNumber, read without its bookkeeping.
    std::size_t i = 0, n = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < n && blank(text[i])) ++i;
    while (n > i && blank(text[n - 1])) --n;
    std::size_t p = i;
    if (p < n && (text[p] == '+' || text[p] == '-')) ++p;
    const std::size_t wholeStart = p;
    while (p < n && digit(text[p])) ++p;
    const std::size_t whole = p - wholeStart;  // the value is below 10^whole (times the power below)
    std::size_t fraction = 0;
    if (p < n && text[p] == '.') {
        const std::size_t from = ++p;
        while (p < n && digit(text[p])) ++p;
        fraction = p - from;
    }
    if (whole + fraction == 0) return false;
    std::int64_t exponent = 0;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool negative = false;
        if (p < n && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
        const std::size_t from = p;
        while (p < n && digit(text[p])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[p] - '0');
            ++p;
        }
        if (p == from) return false;
        if (negative) exponent = -exponent;
    }
    if (p != n) return false;
    // A value below 10^300 is far inside the range of a double (and a
    // smaller one reads as zero at worst): a number. Nearer the top of the
    // range only the reading itself can tell.
    if (static_cast<std::int64_t>(whole) + exponent <= 300) return true;
    return ParseNumber(text).has_value();
}

std::string FormatSetValue(double value) {
    if (value == 0 || !std::isfinite(value)) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    std::string s = buf;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const auto e = s.find('e');
    const int exponent = std::stoi(s.substr(e + 1));
    std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out;
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out = digits + std::string(whole - digits.size(), '0');
        } else {
            out = digits.substr(0, whole) + "." + digits.substr(whole);
        }
    } else {
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return negative ? "-" + out : out;
}

}  // namespace tundrix
