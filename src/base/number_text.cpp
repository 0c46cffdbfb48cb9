#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tundrix {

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
    return DecimalTextValue(text.substr(i, n - i));
}

double DecimalTextValue(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double v = 0;
    // from_chars ignores the locale: a decimal comma setting cannot change
    // what "5.2" means in a data file.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc()) return 0;
    return negative ? -v : v;
}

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
    if (!d) return std::nullopt;
    return static_cast<float>(*d);
}

std::optional<std::int16_t> ParseInt16(std::string_view text) { return ParseIntOf<std::int16_t>(text); }
std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseIntOf<std::int32_t>(text); }

}  // namespace tundrix
