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

std::optional<double> ParseNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (i < n && blank(text[i])) ++i;
    while (n > i && blank(text[n - 1])) --n;
    std::string_view t = text.substr(i, n - i);
    std::size_t p = 0;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
    const std::size_t mantissaStart = p;
    std::size_t digits = 0;
    bool nonZeroSeen = false;
    std::int64_t magnitude = 0;  // about the decimal exponent of the mantissa, to tell overflow from underflow
    while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
        if (t[p] != '0' && !nonZeroSeen) {
            nonZeroSeen = true;
            magnitude = 0;
        }
        if (nonZeroSeen) ++magnitude;
        ++digits, ++p;
    }
    if (p < t.size() && t[p] == '.') {
        ++p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (t[p] != '0' && !nonZeroSeen) nonZeroSeen = true;
            if (!nonZeroSeen) --magnitude;
            ++digits, ++p;
        }
    }
    if (digits == 0) return std::nullopt;
    std::int64_t exponent = 0;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) expNegative = t[p++] == '-';
        const std::size_t expStart = p;
        while (p < t.size() && t[p] >= '0' && t[p] <= '9') {
            if (exponent < 100000) exponent = exponent * 10 + (t[p] - '0');
            ++p;
        }
        if (p == expStart) return std::nullopt;
        if (expNegative) exponent = -exponent;
    }
    if (p != t.size()) return std::nullopt;
    double value = 0;
    const auto body = t.substr(mantissaStart);
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too large for a double fails; too small reads as zero.
        if (nonZeroSeen && magnitude + exponent > 0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return negative ? -value : value;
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
