#include "files/geojson_export.h"

#include "files/json_text.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tundrix {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    return s;
}

const char* const kFixedProperties[] = {"kind", "source", "description", "colorIndex", "text", "relayCount"};

std::string Position(GeoPoint p) { return "[" + DegreesText(p.longitude) + "," + DegreesText(p.latitude) + "]"; }

std::string Feature(const std::string& geometry, const std::string& properties) {
    return "{\"type\":\"Feature\",\"geometry\":" + geometry + ",\"properties\":{" + properties + "}}";
}

std::string Common(const char* kind, const std::string& source) {
    std::string s = "\"kind\":" + JsonString(kind);
    if (!source.empty()) s += ",\"source\":" + JsonString(source);
    return s;
}

// Where the map draws a placed position: by its mesh code and offsets, which
// a file may hold without (or apart from) its position text.
GeoPoint MapPlace(const MapPosition& p) { return MeshToGeo(p.meshCode, p.normX, p.normY); }
}  // namespace

std::string DegreesText(std::int32_t tenths) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.8f", static_cast<double>(tenths) / 36000.0);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}


std::vector<GeoPoint> LineControlPoints(const SurveyLine& line) {
    std::vector<GeoPoint> v;
    v.reserve(line.relayPoints.size() + 2);
    v.push_back(MapPlace(line.start));
    v.insert(v.end(), line.relayPoints.begin(), line.relayPoints.end());
    v.push_back(MapPlace(line.end));
    return v;
}

std::array<std::string, kItemCount> ItemPropertyNames(const ItemLabels& labels) {
    std::set<std::string> taken;
    for (const char* p : kFixedProperties) taken.insert(Lower(p));
    std::array<std::string, kItemCount> names;
    const ItemLabels defaults = DefaultItemLabels();
    for (int i = 0; i < kItemCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        std::string name = labels[k].empty() ? defaults[k] : labels[k];
        while (taken.count(Lower(name)) != 0) name += "_" + std::to_string(i + 1);
        taken.insert(Lower(name));
        names[k] = name;
    }
    return names;
}

std::string ExportGeoJson(const std::vector<GeoJsonSource>& sources, const GeoJsonOptions& options) {
    std::vector<std::string> features;
    for (const auto& src : sources) {
        if (!src.data) continue;
        const SurveyData& d = *src.data;
        for (const auto& l : d.lines.Raw()) {
            if (!isPlaced(l)) continue;
            std::string coords;
            for (const auto& p : options.lineVertices(l)) coords += (coords.empty() ? "" : ",") + Position(p);
            features.push_back(Feature("{\"type\":\"LineString\",\"coordinates\":[" + coords + "]}",
                                       Common("line", src.name) + ",\"description\":" + JsonString(l.description) +
                                           ",\"colorIndex\":" + std::to_string(l.colorIndex) +
                                           ",\"relayCount\":" + std::to_string(l.relayCount())));
        }
        const auto names = ItemPropertyNames(d.itemLabels);
        for (const auto& p : d.points.Raw()) {
            if (!isPlaced(p)) continue;
            std::string props = Common("point", src.name) + ",\"description\":" + JsonString(p.description) +
                                ",\"colorIndex\":" + std::to_string(p.colorIndex);
            for (int i = 0; i < kItemCount; ++i)
                props += "," + JsonString(names[static_cast<std::size_t>(i)]) + ":" + JsonString(p.items[static_cast<std::size_t>(i)]);
            features.push_back(Feature("{\"type\":\"Point\",\"coordinates\":" + Position(MapPlace(p.position)) + "}", props));
        }
        for (const auto& t : d.texts.Raw()) {
            if (!isPlaced(t)) continue;
            features.push_back(Feature("{\"type\":\"Point\",\"coordinates\":" + Position(MapPlace(t.position)) + "}",
                                       Common("text", src.name) + ",\"text\":" + JsonString(t.text) +
                                           ",\"colorIndex\":" + std::to_string(t.colorIndex)));
        }
    }
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (std::size_t i = 0; i < features.size(); ++i) out += (i ? ",\n" : "\n") + features[i];
    out += "\n]}\n";
    return out;
}

}  // namespace tundrix
