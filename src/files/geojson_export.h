#pragma once
// All placed objects of survey data as one GeoJSON FeatureCollection (RFC 7946:
// WGS 84 longitude, latitude in decimal degrees). Points carry their
// description, colour index and ten items under the current item labels;
// lines are LineStrings; texts are points with their text.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/safe_save.h"
#include "survey/survey_data.h"

namespace tundrix {

// The vertices a line is exported through, in tenths of an arc-second.
using LineVertexFunction = std::function<std::vector<GeoPoint>(const SurveyLine&)>;

// Start, relay points in order, end: the polygon the drawn curve passes through.
std::vector<GeoPoint> LineControlPoints(const SurveyLine& line);

struct GeoJsonSource {
    const SurveyData* data = nullptr;
    std::string name;  // written as the "source" property; empty: none
};

struct GeoJsonOptions {
    // Hook for smooth curves: give the curve sampler here to export each line
    // along its drawn curve instead of through its control points.
    LineVertexFunction lineVertices = LineControlPoints;
};

// Property names of the ten items: the labels, except that an empty label
// becomes its default ("項目i") and a label that repeats another property name
// (compared without regard to ASCII case, as GDAL does) gets "_i" appended.
std::array<std::string, kItemCount> ItemPropertyNames(const ItemLabels& labels);

std::string ExportGeoJson(const std::vector<GeoJsonSource>& sources, const GeoJsonOptions& options = {});

// The same collection written piece by piece: Begin, the features in order,
// then End. Each is appended to `out`; with a sink, the text is sent on to it
// and `out` emptied whenever it has grown past a block, and at End.
class GeoJsonWriter {
public:
    explicit GeoJsonWriter(std::string& out, const ByteSink* sink = nullptr) : out_(out), sink_(sink) {}
    void Begin();
    // One placed record of a survey; `source` names it (empty: no source
    // property). A point's items go under `itemNames` (ItemPropertyNames).
    void Line(const SurveyLine& line, const std::vector<GeoPoint>& vertices, std::string_view source);
    void Point(const SurveyPoint& point, const std::array<std::string, kItemCount>& itemNames,
               std::string_view source);
    void Point(const MapPosition& position, std::int16_t colorIndex, std::string_view description,
               const std::array<std::string_view, kItemCount>& items,
               const std::array<std::string, kItemCount>& itemNames, std::string_view source);
    void Text(const SurveyText& text, std::string_view source);
    // Every placed line, point and text of one survey, in that order.
    void Survey(const GeoJsonSource& source, const GeoJsonOptions& options = {});
    void End();
    // False once the sink has refused text (nothing more is sent).
    bool Sent() const { return sent_; }

private:
    void StartFeature(const MapPosition* at);
    // "properties":{"kind":KIND and the source, when there is one.
    void StartProperties(std::string_view kind, std::string_view source);
    void Pass(std::size_t atLeast);
    std::string& out_;
    const ByteSink* sink_;
    bool first_ = true;
    bool sent_ = true;
};

// Decimal degrees of a value in tenths of an arc-second, without trailing zeros.
std::string DegreesText(std::int32_t tenths);
// The same appended to `out`.
void AppendDegreesText(std::string& out, std::int32_t tenths);

}  // namespace tundrix
