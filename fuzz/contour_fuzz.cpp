// The contour engine on small point sets: "実行" and "ライン出力" on the
// places and values the bytes give, and the lines made must save.

#include <array>

#include "app/contour_dialog.h"
#include "contour/contour_engine.h"
#include "files/file_commands.h"
#include "fuzz_checks.h"
#include "geo/terrain.h"
#include "view/view_range.h"

namespace tundrix::fuzz {

namespace {

// Values and set values at the edges of what a double and the parser hold.
constexpr std::array<const char*, 16> kTexts = {"5",      "0",       "-1",       "0.5",  "1e308",  "-1e308",
                                                "1.7e308", "4.9e-324", "1e-300", "",     "abc",    "10",
                                                "2.5",     "-0",      "99999999", "1e-5"};

class ByteSource {
public:
    explicit ByteSource(Bytes data) : data_(data) {}
    bool Empty() const { return pos_ >= data_.size(); }
    std::uint8_t Byte() { return Empty() ? 0 : data_[pos_++]; }
    std::int16_t Int16() {
        const std::uint16_t lo = Byte();
        return static_cast<std::int16_t>(lo | (std::uint16_t(Byte()) << 8));
    }
    // A table entry, or a small whole number.
    std::string Value() {
        const std::uint8_t b = Byte();
        if (b < 2 * kTexts.size()) return kTexts[b % kTexts.size()];
        return std::to_string(int(b) - 160);
    }

private:
    Bytes data_;
    std::size_t pos_ = 0;
};

ViewRange ViewAroundBase() {
    ViewRange view;
    view.lowerLeftCode = "644000";
    view.upperRightCode = "644077";
    view.span = 80000;
    UpdateViewDerived(view, TerrainModel{});
    return view;
}

}  // namespace

std::string CheckContour(Bytes data) {
    ByteSource in(data);
    const std::string setValue = in.Value();
    const int scale = 1 + (in.Byte() & 7);  // from tight clusters to points far apart
    std::vector<SurveyPoint> points;
    // 141°E 43°N, where the mesh codes are real ones.
    constexpr std::int32_t kBaseLon = 141 * 36000, kBaseLat = 43 * 36000;
    while (!in.Empty() && points.size() < 48) {
        SurveyPoint p;
        p.position.longitude = kBaseLon + in.Int16() * scale;
        p.position.latitude = kBaseLat + in.Int16() * scale;
        if (const auto mesh = GeoToMesh(p.position.Geo())) {
            p.position.meshCode = mesh->code;
            p.position.normX = mesh->x;
            p.position.normY = mesh->y;
        }
        p.items[0] = in.Value();
        points.push_back(p);
    }
    SurveyData d;
    InitialiseSurvey(d);
    if (!points.empty()) d.points.Assign(points);
    RecordCursor cursor;
    ResetContourUse(d, cursor);
    std::vector<std::string> log;
    std::optional<ContourResult> run = RunContourFromText(0, setValue, d, cursor.contourUse, [&](const std::string& s) { log.push_back(s); });
    if (!run) return {};
    ContourResult& result = *run;
    for (const auto& s : result.segments)
        if (s.from < 1 || s.to < 1 || s.from > result.crossingCount() || s.to > result.crossingCount())
            return "a segment names a crossing that is not there";
    const std::int32_t made = OutputContourLines(result, d, cursor, ViewAroundBase());
    if (made > 0) {
        const FormedFile f = FormLineFile(d);
        if (!f.Ok()) return "the lines made cannot be saved: " + f.Reason();
    }
    return {};
}

}  // namespace tundrix::fuzz
