/*
 * Writes survey data as a GeoJSON FeatureCollection. ExportGeoJson sizes one string from the
 * record counts. A GeoJsonWriter then opens the collection, runs Survey for each source, and
 * closes it. Survey emits placed lines, then placed points, then placed texts, one feature each.
 * Every feature is built as StartFeature, geometry, StartProperties and then its own properties,
 * with first_ deciding the comma between features. With a sink, Pass hands the text on in pieces
 * and clears it, and sent_ stays false once a hand-off fails.
 */
#include "files/geojson_export.h"

#include "files/json_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <set>

namespace tundrix {

namespace {

// Lowers ASCII letters only; other bytes, UTF-8 ones included, stay as they are.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); });
    return s;
}

// Property keys a feature may carry; ItemPropertyNames keeps item names from clashing with them.
const char* const kFixedProperties[] = {"kind", "source", "description", "colorIndex", "text", "relayCount"};

// Where the map draws a placed position: by its mesh code and offsets, which
// a file may hold without (or apart from) its position text.
GeoPoint MapPlace(const MapPosition& p) { return MeshToGeo(p.meshCode, p.normX, p.normY); }

void AppendNumber(std::string& out, long long v) {
    char buf[24];
    // The longest long long is 20 characters with its sign, so 24 bytes always hold it.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// Longitude first, then latitude, as GeoJSON orders them.
void AppendPosition(std::string& out, GeoPoint p) {
    out += '[';
    AppendDegreesText(out, p.longitude);
    out += ',';
    AppendDegreesText(out, p.latitude);
    out += ']';
}

// A rough size of one feature, to size the text once.
constexpr std::size_t kFeatureBytes = 320;
// With a sink, the text goes on in pieces of about this size.
constexpr std::size_t kPassBytes = 1 << 16;

}  // namespace

void AppendDegreesText(std::string& out, std::int32_t tenths) {
    // Rounded to eight places as exact decimals: tenths / 36000 is
    // tenths * 25000 / 9 hundred-millionths, whose ninths never fall on a
    // half, so this is the rounding of "%.8f" without a trip through text.
    const long long n = static_cast<long long>(tenths < 0 ? -static_cast<long long>(tenths) : tenths) * 25000;
    // Adding 4 before dividing by 9 rounds to the nearest: tenths = 1 gives n = 25000 and q =
    // 2778, printed as "0.00002778".
    const long long q = (n + 4) / 9;
    // A value that rounds to zero prints as "0", never "-0".
    if (tenths < 0 && q != 0) out += '-';
    AppendNumber(out, q / 100000000);
    long long frac = q % 100000000;
    // Whole degrees print without a point: 36000 tenths give q = 100000000, printed as "1".
    if (frac == 0) return;
    int digits = 8;
    // Trailing zeros are dropped: 18000 tenths give frac = 50000000, which becomes one digit and
    // prints as "0.5".
    while (frac % 10 == 0) {
        frac /= 10;
        --digits;
    }
    char buf[9];
    for (int i = digits - 1; i >= 0; --i, frac /= 10) buf[i] = static_cast<char>('0' + frac % 10);
    out += '.';
    out.append(buf, static_cast<std::size_t>(digits));
}

std::string DegreesText(std::int32_t tenths) {
    std::string s;
    AppendDegreesText(s, tenths);
    return s;
}

// Start, then relays, then end. Start and end come from their mesh codes, while relay points are
// used as they are stored.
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
        // An empty label falls back to that item's default.
        std::string name = labels[k].empty() ? defaults[k] : labels[k];
        while (taken.count(Lower(name)) != 0) name += "_" + std::to_string(i + 1);
        taken.insert(Lower(name));
        names[k] = name;
    }
    return names;
}

void GeoJsonWriter::Begin() {
    out_ += "{\"type\":\"FeatureCollection\",\"features\":[";
    // Cleared so the first feature gets no leading comma.
    first_ = true;
}

void GeoJsonWriter::End() {
    out_ += "\n]}\n";
    // Pass(0) hands on whatever is left, however small; without a sink the whole text stays in
    // out_.
    Pass(0);
}

void GeoJsonWriter::Pass(std::size_t atLeast) {
    // Once a hand-off fails, sent_ stays false and the && keeps the sink from being called again,
    // though the text is still cleared.
    if (!sink_ || out_.empty() || out_.size() < atLeast) return;
    sent_ = sent_ && (*sink_)(out_);
    out_.clear();
}

// The feature's start up to its geometry: the point at `at`, or (null) none
// yet, for a line string to follow. The text so far is passed on first.
void GeoJsonWriter::StartFeature(const MapPosition* at) {
    Pass(kPassBytes);
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    out_ += "{\"type\":\"Feature\",\"geometry\":";
    // With null, "geometry": is left open for the caller to write a line string.
    if (at) {
        out_ += "{\"type\":\"Point\",\"coordinates\":";
        AppendPosition(out_, MapPlace(*at));
        out_ += '}';
    }
}

void GeoJsonWriter::StartProperties(std::string_view kind, std::string_view source) {
    out_ += "\"properties\":{\"kind\":\"";
    out_ += kind;
    out_ += '"';
    if (!source.empty()) {
        out_ += ",\"source\":";
        AppendJsonString(out_, source);
    }
}

void GeoJsonWriter::Line(const SurveyLine& line, const std::vector<GeoPoint>& vertices, std::string_view source) {
    StartFeature(nullptr);
    out_ += "{\"type\":\"LineString\",\"coordinates\":[";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (i) out_ += ',';
        AppendPosition(out_, vertices[i]);
    }
    // The comma closes the geometry here, so Line needs no separate one before its properties.
    out_ += "]},";
    StartProperties("line", source);
    out_ += ",\"description\":";
    AppendJsonString(out_, line.description);
    out_ += ",\"colorIndex\":";
    AppendNumber(out_, line.colorIndex);
    out_ += ",\"relayCount\":";
    AppendNumber(out_, line.relayCount());
    out_ += "}}";
}

void GeoJsonWriter::Point(const MapPosition& position, std::int16_t colorIndex, std::string_view description,
                          const std::array<std::string_view, kItemCount>& items,
                          const std::array<std::string, kItemCount>& itemNames, std::string_view source) {
    StartFeature(&position);
    // Point geometry ends without a comma, so one is added before the properties.
    out_ += ',';
    StartProperties("point", source);
    out_ += ",\"description\":";
    AppendJsonString(out_, description);
    out_ += ",\"colorIndex\":";
    AppendNumber(out_, colorIndex);
    // Each item is written under the name at the same index, so itemNames must match the items'
    // order.
    for (std::size_t i = 0; i < items.size(); ++i) {
        out_ += ',';
        AppendJsonString(out_, itemNames[i]);
        out_ += ':';
        AppendJsonString(out_, items[i]);
    }
    out_ += "}}";
}

void GeoJsonWriter::Point(const SurveyPoint& point, const std::array<std::string, kItemCount>& itemNames,
                          std::string_view source) {
    std::array<std::string_view, kItemCount> items;
    // Views into point.items, used only while this call runs.
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = point.items[i];
    Point(point.position, point.colorIndex, point.description, items, itemNames, source);
}

void GeoJsonWriter::Text(const SurveyText& text, std::string_view source) {
    StartFeature(&text.position);
    out_ += ',';
    StartProperties("text", source);
    out_ += ",\"text\":";
    AppendJsonString(out_, text.text);
    out_ += ",\"colorIndex\":";
    AppendNumber(out_, text.colorIndex);
    out_ += "}}";
}

void GeoJsonWriter::Survey(const GeoJsonSource& source, const GeoJsonOptions& options) {
    if (!source.data) return;
    const SurveyData& d = *source.data;
    for (const auto& l : d.lines.Raw())
        if (isPlaced(l)) Line(l, options.lineVertices(l), source.name);
    // Names are worked out once per source, from that source's labels.
    const auto names = ItemPropertyNames(d.itemLabels);
    for (const auto& p : d.points.Raw())
        if (isPlaced(p)) Point(p, names, source.name);
    for (const auto& t : d.texts.Raw())
        if (isPlaced(t)) Text(t, source.name);
}

std::string ExportGeoJson(const std::vector<GeoJsonSource>& sources, const GeoJsonOptions& options) {
    std::size_t records = 0;
    for (const auto& src : sources)
        if (src.data) records += src.data->lines.Raw().size() + src.data->points.Raw().size() + src.data->texts.Raw().size();
    std::string out;
    // For example, 1000 records reserve 64 + 320000 bytes.
    out.reserve(64 + records * kFeatureBytes);
    GeoJsonWriter w(out);
    w.Begin();
    for (const auto& src : sources) w.Survey(src, options);
    w.End();
    return out;
}

}  // namespace tundrix
