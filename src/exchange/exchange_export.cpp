// Export: the placed objects as a table of records in the output's
// coordinates, then written by GDAL (exchange_gdal_export.cpp), into the team
// database (exchange_postgis_export.cpp) or by the text writers of csv and
// sima; GeoJSON goes feature by feature straight into the save.

#include <memory>
#include <set>

#include "base/utf8.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/text_exchange.h"
#include "files/geojson_export.h"
#include "files/safe_save.h"
#include "files/text_file.h"
#include "overlay/smooth_curve.h"

namespace tundrix {

using namespace exchange_detail;

// Names are compared in lower-case ASCII, so "Depth" and "depth" clash. Example: two names
// "abcdefghijkl" are both cut to "abcdefghij"; the second one clashes, so it is cut to 8 bytes and
// becomes "abcdefgh_2".
std::vector<std::string> ShapefileFieldNames(const std::vector<std::string>& names) {
    // The CP932 bytes of a name cut to `limit` bytes at a whole character;
    // a character CP932 cannot hold becomes "_".
    const auto cut = [](const std::string& name, std::size_t limit) {
        std::string out;    // UTF-8
        std::size_t bytes = 0;
        // Goes one character at a time, so a two-byte CP932 character that does not fit is dropped
        // whole and never split.
        for (char32_t c : FromUtf8(name)) {
            std::string ch = ToUtf8(std::u32string(1, c));
            const auto enc = EncodeCp932(ch);
            if (!enc) ch = "_";
            // A character CP932 cannot hold is counted as the single byte of its "_".
            const std::size_t n = enc ? enc->size() : 1;
            if (bytes + n > limit) break;
            bytes += n;
            out += ch;
        }
        return out;
    };
    std::vector<std::string> result;
    std::set<std::string> taken;
    for (const auto& name : names) {
        std::string field = cut(name.empty() ? "field" : name, 10);
        // Each retry takes the next number, and the tail takes room from the name: "_10" leaves
        // only 7 bytes.
        for (int k = 2; taken.count(LowerAscii(field)) != 0; ++k) {
            const std::string tail = "_" + std::to_string(k);
            field = cut(name, 10 - tail.size()) + tail;
        }
        taken.insert(LowerAscii(field));
        result.push_back(field);
    }
    return result;
}

namespace exchange_detail {

// The singular word for a kind; 0 for a value outside the enum gives "".
const char* KindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Point: return "point";
        case RecordKind::Line: return "line";
        case RecordKind::Text: return "text";
    }
    return "";
}

// The plural layer name for a kind; a value outside the enum gives "".
const char* LayerName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Point: return "points";
        case RecordKind::Line: return "lines";
        case RecordKind::Text: return "texts";
    }
    return "";
}

namespace {

// Exports the place the mesh code and offsets give, not the stored longitude and latitude.
GeoPoint PlaceOf(const MapPosition& p) { return MeshToGeo(p.meshCode, p.normX, p.normY); }

}  // namespace

// Appends one record per placed object, each source in turn: its lines, then its points, then its
// texts. A projection is built only when a zone is given, and a failure there ends the build. The
// first object outside the zone also ends it, and records already appended stay in the table.
Status BuildTable(const std::vector<ExportSource>& sources, const ExportOptions& options, OutTable& table) {
    std::unique_ptr<PlaneProjection> plane;
    if (options.zone != 0) {
        plane = std::make_unique<PlaneProjection>();
        if (!plane->Ready()) return Failure{plane->Problem()};
    }
    const auto convert = [&](GeoPoint g, std::pair<double, double>& xy) {
        const Degrees d = DegreesOf(g);
        if (!plane) {
            xy = {d.longitude, d.latitude};
            return true;
        }
        const auto p = plane->ToPlane(options.zone, d);
        if (!p) return false;
        // Stored east first, north second, the same order as longitude, latitude in the degrees
        // case.
        xy = {p->y, p->x};  // east, north
        return true;
    };
    const auto offZone = [&](const ExportSource& src, const char* what, int n) -> Status {
        return Failure{src.name + ": " + what + " " + std::to_string(n) + " lies where zone " +
                       std::to_string(options.zone) + " has no plane coordinates"};
    };
    // Each item column name appears once across all sources, in the order first seen, as
    // table.itemNames.
    std::set<std::string> names;
    for (const auto& src : sources) {
        if (!src.data) continue;
        const SurveyData& d = *src.data;
        int n = 0;
        for (const auto& l : d.lines.Raw()) {
            // n also counts unplaced entries, so the number in a message is the object's place in
            // its list.
            ++n;
            if (!isPlaced(l)) continue;
            OutRecord r;
            r.kind = RecordKind::Line;
            r.source = src.name;
            r.text = l.description;
            r.colorIndex = l.colorIndex;
            r.relayCount = l.relayCount();
            std::vector<GeoPoint> nodes = LineControlPoints(l);
            // Only lines with relay points are sampled along the curve; a straight line keeps its
            // two ends.
            if (options.curves && !l.relayPoints.empty()) nodes = CurveSamples(std::span<const GeoPoint>(nodes));
            for (const auto& g : nodes) {
                r.xy.emplace_back();
                if (!convert(g, r.xy.back())) return offZone(src, "line", n);
            }
            table.records.push_back(std::move(r));
        }
        const auto itemNames = ItemPropertyNames(d.itemLabels);
        n = 0;
        for (const auto& p : d.points.Raw()) {
            ++n;
            if (!isPlaced(p)) continue;
            OutRecord r;
            r.kind = RecordKind::Point;
            r.source = src.name;
            r.text = p.description;
            r.colorIndex = p.colorIndex;
            // Every point carries all kItemCount items, empty ones too, so every row has the same
            // columns.
            for (int i = 0; i < kItemCount; ++i) {
                const auto k = static_cast<std::size_t>(i);
                r.items.emplace_back(itemNames[k], p.items[k]);
                if (names.insert(itemNames[k]).second) table.itemNames.push_back(itemNames[k]);
            }
            r.xy.emplace_back();
            if (!convert(PlaceOf(p.position), r.xy.back())) return offZone(src, "point", n);
            table.records.push_back(std::move(r));
        }
        n = 0;
        for (const auto& t : d.texts.Raw()) {
            ++n;
            if (!isPlaced(t)) continue;
            OutRecord r;
            r.kind = RecordKind::Text;
            r.source = src.name;
            r.text = t.text;
            r.colorIndex = t.colorIndex;
            r.xy.emplace_back();
            if (!convert(PlaceOf(t.position), r.xy.back())) return offZone(src, "text", n);
            table.records.push_back(std::move(r));
        }
    }
    return {};
}

}  // namespace exchange_detail


// The option checks come first and stop before anything is read or written: the zone is 11..13,
// the format can take a zone, and sima has one. GeoJSON goes straight from the sources; all other
// formats go through BuildTable.
ExchangeResult ExportSurveys(const std::vector<ExportSource>& sources, const std::string& out,
                             const ExportOptions& options) {
    ExchangeResult result;
    if (options.zone != 0 && !IsPlaneZone(options.zone)) {
        result.status = Failure{"the zone is 11, 12 or 13"};
        return result;
    }
    if (options.zone != 0 && !FormatTakesZone(options.format)) {
        result.status = Failure{std::string(ExchangeFormatName(options.format)) + " holds longitude and latitude only (no --zone)"};
        return result;
    }
    if (options.format == ExchangeFormat::Sima && options.zone == 0) {
        result.status = Failure{"sima holds plane coordinates: give the zone (--zone 11, 12 or 13)"};
        return result;
    }
    if (options.format == ExchangeFormat::GeoJson) {
        std::vector<GeoJsonSource> geo;
        for (const auto& s : sources) geo.push_back({s.data, s.name});
        GeoJsonOptions go;
        if (options.curves) {
            go.lineVertices = [](const SurveyLine& line) {
                const std::vector<GeoPoint> nodes = LineControlPoints(line);
                return line.relayPoints.empty() ? nodes : CurveSamples(std::span<const GeoPoint>(nodes));
            };
        }
        // Feature by feature into the save: no whole copy of the text.
        result.status = SaveFileStreamed(out, [&](const ByteSink& sink) -> Status {
            std::string piece;
            // The writer gets the sink, so pieces can go out as they are made instead of building
            // the whole document.
            GeoJsonWriter w(piece, &sink);
            w.Begin();
            for (const auto& src : geo) w.Survey(src, go);
            w.End();
            return {};
        });
        return result;
    }
    OutTable table;
    result.status = BuildTable(sources, options, table);
    if (!result.Ok()) return result;
    // csv and sima are built whole in memory and then saved atomically; a writer that fails has
    // already filled in `result`.
    if (options.format == ExchangeFormat::Csv || options.format == ExchangeFormat::Sima) {
        std::string bytes;
        if (options.format == ExchangeFormat::Csv) {
            if (!WriteCsv(table, options.zone != 0, options.encoding, bytes, result)) return result;
        } else if (!WriteSima(table, bytes, result)) {
            return result;
        }
        result.status = SaveFileAtomically(out, bytes);
        return result;
    }
    if (options.format == ExchangeFormat::PostGis) {
        // rfind with position 0 checks only the prefix.
        if (out.rfind("PG:", 0) != 0) {
            result.status = Failure{"the team database is named by a connection string beginning PG:"};
            return result;
        }
        return ExportPostGis(table, out, options.survey);
    }
    // Every other format goes to the GDAL writer with the finished table.
    auto r = ExportWithGdal(table, out, options);
    return r;
}

}  // namespace tundrix
