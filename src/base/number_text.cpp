#include "base/number_text.h"

#include <charconv>
#include <cmath>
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

}  // namespace tundrix
