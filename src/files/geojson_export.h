#pragma once
// All placed objects of survey data as one GeoJSON FeatureCollection (RFC 7946:
// WGS 84 longitude, latitude in decimal degrees). Points carry their
// description, colour index and ten items under the current item labels;
// lines are LineStrings; texts are points with their text.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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

// Decimal degrees of a value in tenths of an arc-second, without trailing zeros.
std::string DegreesText(std::int32_t tenths);

}  // namespace tundrix
