#include "contour/contour_engine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "contour/crossings.h"
#include "contour/linking.h"
#include "contour/network.h"
#include "contour/point_grid.h"

namespace tundrix {

// ---------------------------------------------------------------- numbers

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

// ---------------------------------------------------------------- 実行

namespace {

// The set value, when an item is chosen and the text reads as a number. Both
// checks run, so both messages can appear, in this order.
std::optional<double> CheckedSetValue(int itemPosition, std::string_view setValueText, const AppendResultFn& log) {
    bool failed = false;
    if (itemPosition < 0 || itemPosition >= kItemCount) {
        log("選択項目が指定されていません");
        failed = true;
    }
    const auto setValue = ParseNumber(setValueText);
    if (!setValue) {
        log("設定値が正しくありません");
        failed = true;
    }
    if (failed) return std::nullopt;
    return setValue;
}

// The placed points marked for use whose item at `item` reads as a number,
// in point order.
std::vector<EvalPoint> EvaluationPoints(const SurveyData& data, std::size_t item) {
    std::vector<EvalPoint> points;
    for (int j = 1; j <= data.pointCount(); ++j) {
        const auto& p = data.points.At(j);
        const auto flag = static_cast<std::size_t>(j - 1);
        const bool used = flag >= data.contourUse.size() || data.contourUse[flag];
        if (!isPlaced(p) || !used) continue;
        const auto v = ParseNumber(p.items[item]);
        if (!v) continue;
        points.push_back({p.position.longitude, p.position.latitude, *v});
    }
    return points;
}

// Reports the number of evaluation points; false, with the reason, when a run
// cannot take that many.
bool UsableCount(std::size_t count, const AppendResultFn& log) {
    const auto n = static_cast<std::int32_t>(count);
    log("評価ﾎﾟｲﾝﾄ数 " + std::to_string(n));
    if (n <= 2) {
        log("評価ﾎﾟｲﾝﾄ数が足りません");
        return false;
    }
    if (n > kMaxEvalPoints) {
        log(kTooManyPointsMessage);
        return false;
    }
    return true;
}

std::vector<GeoPoint> PlacesOf(const std::vector<EvalPoint>& points) {
    std::vector<GeoPoint> places(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) places[i] = points[i].Place();
    return places;
}

}  // namespace

std::optional<ContourResult> RunContour(int itemPosition, std::string_view setValueText, const SurveyData& data,
                                        const AppendResultFn& log) {
    const std::optional<double> setValue = CheckedSetValue(itemPosition, setValueText, log);
    if (!setValue) return std::nullopt;
    log("検索ﾎﾟｲﾝﾄ数 " + std::to_string(data.pointCount()));
    std::vector<EvalPoint> points = EvaluationPoints(data, static_cast<std::size_t>(itemPosition));
    if (!UsableCount(points.size(), log)) return std::nullopt;

    const std::vector<GeoPoint> places = PlacesOf(points);
    contour::Grid grid(places);
    contour::Network network = contour::BuildNetwork(places, grid);
    contour::Crossings found = contour::FindCrossings(points, network.edges, *setValue);
    std::vector<ContourSegment> segments = contour::LinkCrossings(points, network, found);
    segments = contour::DropRepeatedSegments(segments, found.places);
    segments = contour::DropSegmentsLeavingTheirTriangle(segments, found, network, grid);

    ContourResult result;
    result.crossings = std::move(found.places);
    result.segments = std::move(segments);
    result.itemNumber = static_cast<std::int16_t>(itemPosition + 1);
    result.setValue = *setValue;
    result.points = std::move(points);
    result.network = std::move(network.edges);
    log("接続ライン数 " + std::to_string(result.segmentCount()));
    return result;
}

}  // namespace tundrix
