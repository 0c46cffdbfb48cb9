// Import: records read from a file (GDAL, or the text readers), then fitted
// to the survey data's limits all or nothing.

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <set>

#include "base/utf8.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/text_exchange.h"
#include "files/geojson_export.h"
#include "files/text_file.h"

namespace tundrix {

using namespace exchange_detail;

namespace {

// Fields of the formats' own schemas, and those our export writes for its
// own use: none of them becomes an item.
const std::set<std::string>& SchemaFields() {
    // Names are compared in lower case. "descriptio" is "description" cut to the ten characters of
    // a DBF field name, as a Shapefile stores it.
    static const std::set<std::string> names = {
        "item_labels", "source", "kind", "type", "name", "description", "descriptio", "desc", "text", "colorindex", "relaycount", "survey",
        "fid", "ogc_fid", "layer", "subclasses", "linetype", "entityhandle", "extendedentity",
        // GPX
        "ele", "time", "magvar", "geoidheight", "cmt", "src", "sym", "fix", "sat", "hdop", "vdop", "pdop",
        "ageofdgpsdata", "dgpsid", "number", "track_fid", "track_seg_id", "track_seg_point_id", "route_fid",
        "route_point_id", "link1_href", "link1_text", "link1_type", "link2_href", "link2_text", "link2_type",
        // KML
        "timestamp", "begin", "end", "altitudemode", "tessellate", "extrude", "visibility", "draworder", "icon",
        "snippet"};
    return names;
}

// The field name without the prefix of a GPX extension ("tundrix_colorIndex").
std::string PlainFieldName(const std::string& name) {
    // For example, "tundrix_colorIndex" becomes "colorIndex". A name that is only the prefix is
    // kept unchanged.
    for (const char* prefix : {"tundrix_", "ogr_"}) {
        const std::string p = prefix;
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) return name.substr(p.size());
    }
    return name;
}

// Falls back to GDAL's own text when the field is not a date-time. Seconds are truncated to whole
// seconds. Only GDAL's UTC flag (100) adds "Z", and any other offset is dropped.
std::string DateTimeText(OGRFeature& f, int i) {
    int y, mo, d, h, mi, tz;
    float s;
    if (!f.GetFieldAsDateTime(i, &y, &mo, &d, &h, &mi, &s, &tz)) return f.GetFieldAsString(i);
    char buf[64];
    const int whole = static_cast<int>(s);
    if (tz == 100) {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, mo, d, h, mi, whole);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", y, mo, d, h, mi, whole);
    }
    return buf;
}

struct DatasetClose {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};

// Drivers for the formats read through GDAL. Any other format returns nullptr and is refused by
// ReadExchangeFile.
const char* DriverOf(ExchangeFormat f) {
    switch (f) {
        case ExchangeFormat::Gpx: return "GPX";
        case ExchangeFormat::Kml: return "LIBKML";
        case ExchangeFormat::Kmz: return "LIBKML";
        case ExchangeFormat::GeoJson: return "GeoJSON";
        case ExchangeFormat::Gpkg: return "GPKG";
        case ExchangeFormat::Shp: return "ESRI Shapefile";
        case ExchangeFormat::PostGis: return "PostgreSQL";
        default: return nullptr;
    }
}

// Reads the features of every layer of an open dataset.
ReadRecords ReadDataset(GDALDataset& ds, const std::string& name, ExchangeFormat format, const std::string& survey) {
    ReadRecords out;
    OGRSpatialReference target;
    target.importFromEPSG(6668);
    target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    // Keyed by geometry type name, so the notes come out sorted by type.
    std::map<std::string, int> skipped;  // geometry type -> count
    const bool gpx = format == ExchangeFormat::Gpx;
    for (OGRLayer* layer : ds.GetLayers()) {
        const std::string layerName = layer->GetName();
        // The GPX driver also exposes routes and tracks point by point in these layers. Reading
        // them would duplicate every line as points.
        if (gpx && (layerName == "route_points" || layerName == "track_points")) continue;
        // In the team database only tables whose names begin with "tundrix_" are read.
        if (format == ExchangeFormat::PostGis && layerName.rfind("tundrix_", 0) != 0) continue;
        std::unique_ptr<OGRCoordinateTransformation> transform;
        // A layer with no spatial reference is read as it is, taken to be in degrees.
        if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
            OGRSpatialReference source(*srs);
            source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            // Geographic WGS 84 and JGD2011 are taken as one (they differ by
            // centimetres here); anything else is converted.
            if (!source.IsGeographic()) {
                transform.reset(OGRCreateCoordinateTransformation(&source, &target));
                if (!transform) {
                    out.result.error = name + ": layer " + layerName + ": " + GdalError("its coordinates cannot be converted");
                    return out;
                }
            }
        }
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        const int fieldCount = defn->GetFieldCount();
        std::vector<std::string> fieldNames, plain;
        for (int i = 0; i < fieldCount; ++i) {
            fieldNames.push_back(defn->GetFieldDefn(i)->GetNameRef());
            plain.push_back(PlainFieldName(fieldNames.back()));
        }
        // Case-insensitive lookup on the prefix-stripped names. It returns the first matching
        // field, or -1.
        const auto find = [&](const char* want) {
            for (int i = 0; i < fieldCount; ++i)
                if (LowerAscii(plain[static_cast<std::size_t>(i)]) == LowerAscii(want)) return i;
            return -1;
        };
        // A Shapefile's truncated "descriptio" is used only when no full "description" field
        // exists.
        const int fName = find("name"), fDesc = find("description") >= 0 ? find("description") : find("descriptio"), fText = find("text"), fKind = find("kind"),
                  fType = find("type"), fColor = find("colorIndex"), fEle = find("ele"), fTime = find("time"),
                  fSurvey = find("survey");
        const int fLabels = find("item_labels");
        const std::string lowerLayer = LowerAscii(layerName);
        // For example, a layer named "survey_texts" or "Texts" holds texts whatever its fields
        // say.
        const bool textLayer = lowerLayer.size() >= 5 && lowerLayer.compare(lowerLayer.size() - 5, 5, "texts") == 0;
        layer->ResetReading();
        // `n` counts every feature, including those filtered out below, so "feature n" in messages
        // matches the feature's place in the layer.
        long long n = 0;
        for (auto& feature : *layer) {
            ++n;
            // With a survey given, rows of other surveys are skipped. Without a survey field,
            // every row is read.
            if (fSurvey >= 0 && !survey.empty() && feature->GetFieldAsString(fSurvey) != survey) continue;
            const std::string where = name + ": " + layerName + " feature " + std::to_string(n);
            OGRGeometry* g = feature->GetGeometryRef();
            if (!g) {
                ++skipped["no geometry"];
                continue;
            }
            // The geometry is transformed in place, in the feature the loop owns.
            if (transform && g->transform(transform.get()) != OGRERR_NONE) {
                out.result.error = where + ": its coordinates cannot be converted";
                return out;
            }
            // Missing fields and null values both read as an empty string.
            const auto str = [&](int i) { return i >= 0 && feature->IsFieldSetAndNotNull(i) ? std::string(feature->GetFieldAsString(i)) : std::string(); };
            ImportedRecord base;
            base.where = where;
            // The "kind" field wins over "type". For example, a GPX waypoint whose type reads
            // "Text" is a text.
            const std::string kindText = LowerAscii(str(fKind >= 0 ? fKind : fType));
            // A record is a text when its kind says so, when its layer is a texts layer, or when
            // it has a non-empty text field and neither a kind nor a type field.
            const bool isText = kindText == "text" || textLayer || (!str(fText).empty() && fKind < 0 && fType < 0);
            // The fallback order differs by source. Texts use text, then name. GPX uses name, then
            // description, because the export puts the text in name. All others use description,
            // then name.
            if (isText) {
                base.description = !str(fText).empty() ? str(fText) : str(fName);
            } else if (gpx) {
                base.description = !str(fName).empty() ? str(fName) : str(fDesc);
            } else {
                base.description = !str(fDesc).empty() ? str(fDesc) : str(fName);
            }
            // Values outside 0..6 are ignored, and the record keeps its default colour.
            if (fColor >= 0) {
                const int c = feature->GetFieldAsInteger(fColor);
                if (c >= 0 && c <= 6) base.colorIndex = static_cast<std::int16_t>(c);
            }
            std::vector<std::pair<std::string, std::string>> fields;
            // The elevation and time come first, under names of their own, rounded to three
            // decimals and as ISO text respectively.
            if (fEle >= 0 && feature->IsFieldSetAndNotNull(fEle))
                fields.emplace_back("標高", DecimalText(feature->GetFieldAsDouble(fEle), 3));
            if (fTime >= 0 && feature->IsFieldSetAndNotNull(fTime)) fields.emplace_back("時刻", DateTimeText(*feature, fTime));
            // The team database keeps the labels of item1 .. item10 beside them.
            std::vector<std::string> itemLabels;
            // The labels field is split on tabs. For example, "A\tB\tC" gives three labels, and an
            // empty field gives one empty label.
            if (fLabels >= 0) {
                const std::string all = str(fLabels);
                for (std::size_t start = 0;;) {
                    const auto tab = all.find('\t', start);
                    itemLabels.push_back(all.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                    if (tab == std::string::npos) break;
                    start = tab + 1;
                }
            }
            // Every field outside the known schemas becomes a (name, value) pair, in field order,
            // with empty values included. FitRecords later skips the empty ones.
            for (int i = 0; i < fieldCount; ++i) {
                std::string p = plain[static_cast<std::size_t>(i)];
                if (SchemaFields().count(LowerAscii(p)) != 0) continue;
                // With labels present, "item3" takes the third label. For example, labels
                // "A\tB\tC" rename it "C", while "item4" keeps its own name.
                if (fLabels >= 0 && p.size() > 4 && p.compare(0, 4, "item") == 0) {
                    const auto n = ParseNumber(p.substr(4));
                    if (n && *n >= 1 && *n <= static_cast<double>(itemLabels.size())) p = itemLabels[static_cast<std::size_t>(*n) - 1];
                }
                fields.emplace_back(p, str(i));
            }
            // The lambda receives itself as `self` so that it can recurse through nested
            // collections, flattening them into single points and line strings.
            const auto flat = [](const OGRGeometry* geom, std::vector<const OGRGeometry*>& parts, auto& self) -> void {
                const auto t = wkbFlatten(geom->getGeometryType());
                if (t == wkbMultiPoint || t == wkbMultiLineString || t == wkbGeometryCollection) {
                    for (const auto* part : *geom->toGeometryCollection()) self(part, parts, self);
                } else {
                    parts.push_back(geom);
                }
            };
            std::vector<const OGRGeometry*> parts;
            flat(g, parts, flat);
            // Each part becomes its own record, sharing the description, colour and where of the
            // feature. A multi point therefore imports as several points.
            for (const OGRGeometry* part : parts) {
                const auto t = wkbFlatten(part->getGeometryType());
                ImportedRecord r = base;
                if (t == wkbPoint) {
                    const auto* p = part->toPoint();
                    if (p->IsEmpty()) {
                        ++skipped["empty point"];
                        continue;
                    }
                    r.kind = isText ? RecordKind::Text : RecordKind::Point;
                    r.vertices.push_back({p->getX(), p->getY()});
                    // Only points keep the fields, because lines and texts have no items to hold
                    // them.
                    if (!isText) r.fields = fields;
                } else if (t == wkbLineString) {
                    const auto* l = part->toLineString();
                    r.kind = RecordKind::Line;
                    for (int i = 0; i < l->getNumPoints(); ++i) r.vertices.push_back({l->getX(i), l->getY(i)});
                } else {
                    ++skipped[OGRGeometryTypeToName(part->getGeometryType())];
                    continue;
                }
                // A NaN or infinite coordinate fails the whole read rather than only this feature.
                for (const auto& v : r.vertices) {
                    if (!std::isfinite(v.longitude) || !std::isfinite(v.latitude)) {
                        out.result.error = where + ": a coordinate is not a number";
                        return out;
                    }
                }
                out.records.push_back(std::move(r));
            }
        }
    }
    for (const auto& [type, count] : skipped)
        out.result.notes.push_back(name + ": " + std::to_string(count) + " features skipped (" + type + ")");
    // Reaching the end means success, even when every feature was skipped.
    out.result.ok = true;
    return out;
}

}  // namespace

// Chooses the reader by extension. The team database and the GDAL file formats go through
// ReadDataset, while CSV and Sima go through the text readers. Every failure returns with no
// records, so callers get all of a file or nothing.
ReadRecords ReadExchangeFile(const std::string& path, const ImportOptions& options) {
    ReadRecords out;
    const auto format = ExchangeFormatOfPath(path);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!format) {
        out.result.error = path + ": the extension names no format that can be imported";
        return out;
    }
    // The team database holds many surveys, so one must be named before the database is opened.
    if (*format == ExchangeFormat::PostGis) {
        if (options.survey.empty()) {
            out.result.error = "the team database: which survey (--survey NAME)";
            return out;
        }
        StartGdal();
        // Opening is restricted to the PostgreSQL driver, so no other driver tries the connection
        // string.
        const char* pg[] = {"PostgreSQL", nullptr};
        std::unique_ptr<GDALDataset, DatasetClose> ds(
            GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, pg, nullptr, nullptr));
        if (!ds) {
            // The error text is cut at "password=" and every copy of the connection string is
            // removed from it, so the message does not echo the connection details.
            std::string why = GdalError("cannot connect");
            if (const auto pw = why.find("password="); pw != std::string::npos) why = why.substr(0, pw);
            for (std::size_t at; (at = why.find(path)) != std::string::npos;) why.replace(at, path.size(), "");
            out.result.error = "the team database: " + why;
            return out;
        }
        out = ReadDataset(*ds, "team database", *format, options.survey);
        // A successful read that found no rows of the survey is still a failure here.
        if (out.result.ok && out.records.empty()) {
            out.result.ok = false;
            out.result.error = "the team database holds no rows of the survey " + options.survey;
        }
        if (!out.result.ok) out.records.clear();
        return out;
    }
    if (*format == ExchangeFormat::Csv || *format == ExchangeFormat::Sima) {
        std::string bytes, error;
        if (!ReadWholeFile(path, bytes, options.maxFileBytes, error)) {
            out.result.error = path + ": " + error;
            return out;
        }
        out = *format == ExchangeFormat::Csv ? ReadCsvText(bytes, name, options) : ReadSimaText(bytes, name, options);
        // A failing text reader may have kept partial records, and they are dropped.
        if (!out.result.ok) out.records.clear();  // nothing of a file that fails
        return out;
    }
    const char* driver = DriverOf(*format);
    if (!driver) {
        out.result.error = path + ": " + ExchangeFormatName(*format) + " files cannot be imported";
        return out;
    }
    // Bounded reading: the file (and a Shapefile's .dbf) must be within the limit.
    std::error_code ec;
    // The size checks below need a regular file. A folder or device is refused, and the message
    // tells it apart from a missing path.
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.result.error = path + ": " + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
        return out;
    }
    std::uint64_t total = std::filesystem::file_size(path, ec);
    // The Shapefile check counts its .dbf in the limit, trying the lower-case then the upper-case
    // extension. A Shapefile without one is refused.
    if (*format == ExchangeFormat::Shp) {
        auto dbf = std::filesystem::path(path);
        bool found = false;
        for (const char* ext : {".dbf", ".DBF"}) {
            dbf.replace_extension(ext);
            if (std::filesystem::exists(dbf, ec)) {
                found = true;
                total += std::filesystem::file_size(dbf, ec);
                break;
            }
        }
        if (!found) {
            out.result.error = path + ": the Shapefile has no .dbf beside it (its attributes)";
            return out;
        }
    }
    if (total > options.maxFileBytes) {
        // The limit is shown in whole mebibytes. For example, a limit of 67108864 bytes reads "64
        // MB".
        out.result.error = path + ": the file is larger than " + std::to_string(options.maxFileBytes >> 20) + " MB";
        return out;
    }
    StartGdal();
    const char* drivers[] = {driver, nullptr};
    std::unique_ptr<GDALDataset, DatasetClose> ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) {
        out.result.error = path + ": " + GdalError(std::string("not a readable ") + ExchangeFormatName(*format) + " file");
        return out;
    }
    // Files are not filtered by survey.
    out = ReadDataset(*ds, name, *format, {});
    if (!out.result.ok) out.records.clear();
    // A reader that stopped on broken content says so through GDAL's error.
    if (out.result.ok && CPLGetLastErrorType() >= CE_Failure) {
        out.result.ok = false;
        out.result.error = path + ": " + GdalError("the file is broken");
        out.records.clear();
    }
    return out;
}

// ---- thinning -------------------------------------------------------------

std::vector<std::size_t> ThinPolyline(const std::vector<Degrees>& v, std::size_t keep) {
    // Keeps up to `keep` vertices, chosen by the largest distance from the current simplified
    // line. It returns their indices in ascending order, always including the first and the last.
    // A line of at most `keep` vertices, or of fewer than three, is returned whole.
    const std::size_t n = v.size();
    std::vector<std::size_t> kept;
    if (n <= keep || n < 3) {
        for (std::size_t i = 0; i < n; ++i) kept.push_back(i);
        return kept;
    }
    // A `keep` below 2 still keeps both ends.
    keep = std::max<std::size_t>(keep, 2);
    // Distances on a local plane: longitude scaled by the cosine of the latitude.
    const double scale = std::cos(v[0].latitude * 3.14159265358979323846 / 180.0);
    // Distance of vertex p from the segment a–b, not from the infinite line. The projection is
    // clamped to the ends, and a zero-length segment measures straight to a.
    const auto dist = [&](std::size_t p, std::size_t a, std::size_t b) {
        const double ax = v[a].longitude * scale, ay = v[a].latitude;
        const double bx = v[b].longitude * scale - ax, by = v[b].latitude - ay;
        const double px = v[p].longitude * scale - ax, py = v[p].latitude - ay;
        const double len2 = bx * bx + by * by;
        if (len2 == 0) return std::hypot(px, py);
        const double t = std::clamp((px * bx + py * by) / len2, 0.0, 1.0);
        return std::hypot(px - t * bx, py - t * by);
    };
    struct Span {
        double d;
        std::size_t a, b, at;
        // The queue pops the largest distance first. On equal distances it pops the smaller index
        // first, so the result does not depend on the queue's internal order.
        bool operator<(const Span& o) const { return d < o.d || (d == o.d && at > o.at); }
    };
    const auto farthest = [&](std::size_t a, std::size_t b) {
        // A span with no vertex inside keeps d = -1, so it sorts last and is dropped at the check
        // below.
        Span s{-1, a, b, a};
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = dist(i, a, b);
            if (d > s.d) {
                s.d = d;
                s.at = i;
            }
        }
        return s;
    };
    std::vector<bool> take(n, false);
    take[0] = take[n - 1] = true;
    std::priority_queue<Span> queue;
    queue.push(farthest(0, n - 1));
    std::size_t count = 2;
    // Each step takes the span with the farthest vertex, keeps that vertex and splits the span
    // around it. For example, five vertices with keep 3 give the two ends plus the vertex farthest
    // from their chord.
    while (count < keep && !queue.empty()) {
        const Span s = queue.top();
        queue.pop();
        if (s.b - s.a < 2) continue;
        take[s.at] = true;
        ++count;
        queue.push(farthest(s.a, s.at));
        queue.push(farthest(s.at, s.b));
    }
    for (std::size_t i = 0; i < n; ++i)
        if (take[i]) kept.push_back(i);
    return kept;
}

// ---- fitting --------------------------------------------------------------

namespace {

// A list whose only entry is unplaced counts as empty: it adds nothing to the counts, and
// FitRecords replaces it rather than appending to it.
bool OnlyBlank(const auto& list) { return list.Count() == 1 && !isPlaced(list.Raw()[0]); }

// Returns nullopt for a place outside the mesh grid. Otherwise the stored longitude and latitude
// are those read back from the mesh, not the input.
std::optional<MapPosition> PositionOf(Degrees d) {
    const GeoPoint g = GeoPointOf(d);
    const auto mesh = GeoToMesh(g);
    if (!mesh) return std::nullopt;
    MapPosition p;
    p.meshCode = mesh->code;
    p.normX = mesh->x;
    p.normY = mesh->y;
    // The position as the map places it (by mesh), as a saved file reads back.
    const GeoPoint placed = MeshToGeo(mesh->code, mesh->x, mesh->y);
    p.longitude = placed.longitude;
    p.latitude = placed.latitude;
    return p;
}

// Tabs and line breaks become blanks, and `changed` is only ever set, never cleared. That lets one
// flag cover the text and all the items of a record.
std::string OneLine(std::string s, bool& changed) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
            changed = true;
        }
    return s;
}

}  // namespace

// Covers every placed line end, relay point, point and text with the smallest square of mesh
// columns and rows starting at their lower-left mesh.
ViewRange ViewAround(const SurveyData& data) {
    int minC = INT32_MAX, minR = INT32_MAX, maxC = INT32_MIN, maxR = INT32_MIN;
    const auto take = [&](const std::string& code) {
        if (code.empty()) return;
        const int c = MeshColumnIndex(code), r = MeshRowIndex(code);
        minC = std::min(minC, c);
        maxC = std::max(maxC, c);
        minR = std::min(minR, r);
        maxR = std::max(maxR, r);
    };
    const auto takeGeo = [&](GeoPoint g) {
        if (const auto m = GeoToMesh(g)) take(m->code);
    };
    for (const auto& l : data.lines.Raw()) {
        if (!isPlaced(l)) continue;
        take(l.start.meshCode);
        take(l.end.meshCode);
        for (const auto& g : l.relayPoints) takeGeo(g);
    }
    for (const auto& p : data.points.Raw())
        if (isPlaced(p)) take(p.position.meshCode);
    for (const auto& t : data.texts.Raw())
        if (isPlaced(t)) take(t.position.meshCode);
    ViewRange view;
    // With nothing placed, the default-constructed view is returned.
    if (minC == INT32_MAX) return view;
    // The square's side is the larger of the two extents. For example, columns 3..5 and rows 7..8
    // give side 3 and span 30000.
    const int side = std::max(maxC - minC, maxR - minR) + 1;
    view.lowerLeftCode = FixedCode(MeshCodeOf(minC, minR));
    view.span = side * 10000;
    view.upperRightCode = FixedCode(ShiftMeshCode(view.lowerLeftCode, view.span - 1, view.span - 1));
    view.upperRightX = WrapOffset(view.span - 1);
    view.upperRightY = WrapOffset(view.span - 1);
    return view;
}

// Fits the records in two passes. The first maps field names to item slots. The second builds each
// line, point and text into lists that are staged, not yet in `data`. Unless `takeWhatFits` is
// set, any record that does not fit cancels the whole import and leaves `data` unchanged.
// Otherwise the records that fit are appended and the others are listed in leftOut.
FitResult FitRecords(SurveyData& data, const std::vector<ImportedRecord>& records, bool takeWhatFits) {
    FitResult out;
    // Item slots: a field goes to the item whose label it names, else to a
    // free item (its label the default and no point holding a value in it),
    // which takes the field's name as its label.
    ItemLabels labels = data.itemLabels;
    // Each item is reachable by its current property name. Fields named like an existing item fill
    // that item directly.
    std::map<std::string, int> slotOf;  // lower-case name -> item index
    {
        const auto names = ItemPropertyNames(labels);
        for (int i = 0; i < kItemCount; ++i) slotOf[LowerAscii(names[static_cast<std::size_t>(i)])] = i;
    }
    std::vector<bool> used(kItemCount, false);
    const ItemLabels defaults = DefaultItemLabels();
    // An item is used when its label has been changed from the default or when any point holds a
    // value in it.
    for (int i = 0; i < kItemCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        used[k] = !(labels[k].empty() || labels[k] == defaults[k]);
        for (const auto& p : data.points.Raw()) used[k] = used[k] || !p.items[k].empty();
    }
    std::set<std::string> leftOutFields;
    for (const auto& r : records) {
        for (const auto& [name, value] : r.fields) {
            // Fields already reachable by name, and fields with only empty values so far, need no
            // new slot.
            if (value.empty() || slotOf.count(LowerAscii(name)) != 0) continue;
            int free = -1;
            for (int i = 0; i < kItemCount && free < 0; ++i)
                if (!used[static_cast<std::size_t>(i)]) free = i;
            if (free < 0) {
                leftOutFields.insert(name);
                continue;
            }
            // A new label must be encodable in CP932 and free of commas and line breaks. Otherwise
            // the field is left out, with a note.
            if (!Cp932CanHold(name) || name.find_first_of(",\r\n") != std::string::npos) {
                leftOutFields.insert(name);
                continue;
            }
            used[static_cast<std::size_t>(free)] = true;
            // The slot's default name stops routing to it once it is relabelled, so a later field
            // with the default name finds no slot.
            slotOf.erase(LowerAscii(defaults[static_cast<std::size_t>(free)]));
            labels[static_cast<std::size_t>(free)] = name;
            slotOf[LowerAscii(name)] = free;
        }
    }
    for (const auto& f : leftOutFields) out.notes.push_back("field " + f + " left out: no free item for it");

    std::vector<SurveyLine> lines;
    std::vector<SurveyPoint> points;
    std::vector<SurveyText> texts;
    // Existing records count towards kMaxRecords for each kind, except a list that is only a blank
    // placeholder.
    const int haveLines = OnlyBlank(data.lines) ? 0 : data.lineCount();
    const int havePoints = OnlyBlank(data.points) ? 0 : data.pointCount();
    const int haveTexts = OnlyBlank(data.texts) ? 0 : data.textCount();
    bool brokeLines = false;
    int thinned = 0;
    for (const auto& r : records) {
        std::string why;
        bool changed = false;
        const std::string text = OneLine(r.description, changed);
        if (!Cp932CanHold(text)) why = "its text holds a character CP932 cannot hold";
        std::array<std::string, kItemCount> items{};
        // Only points fill items. If two fields reach the same slot, the later value wins.
        if (why.empty() && r.kind == RecordKind::Point) {
            for (const auto& [name, value] : r.fields) {
                const auto slot = slotOf.find(LowerAscii(name));
                if (slot == slotOf.end()) continue;
                items[static_cast<std::size_t>(slot->second)] = OneLine(value, changed);
                if (!Cp932CanHold(value)) why = "item " + name + " holds a character CP932 cannot hold";
            }
        }
        std::vector<MapPosition> places;
        std::vector<Degrees> vertices = r.vertices;
        if (why.empty() && r.kind == RecordKind::Line) {
            // Repeated vertices say nothing of the shape.
            std::vector<Degrees> distinct;
            for (const auto& v : vertices)
                if (distinct.empty() || GeoPointOf(distinct.back()) != GeoPointOf(v)) distinct.push_back(v);
            if (distinct.size() < 2) why = "a line needs two places";
            // The limit allows kMaxImportRelayPoints relay points plus the two ends. Longer lines
            // are thinned, with a note, rather than refused.
            const std::size_t limit = static_cast<std::size_t>(kMaxImportRelayPoints) + 2;
            if (distinct.size() > limit) {
                std::vector<Degrees> kept;
                for (auto i : ThinPolyline(distinct, limit)) kept.push_back(distinct[i]);
                ++thinned;
                out.notes.push_back(r.where + ": a line of " + std::to_string(distinct.size()) +
                                    " places thinned to " + std::to_string(kept.size()) + ", keeping its shape");
                distinct = std::move(kept);
            }
            vertices = std::move(distinct);
        }
        if (why.empty() && vertices.empty()) why = "no place";
        // A single vertex outside the map leaves the whole record out.
        for (const auto& v : vertices) {
            if (!why.empty()) break;
            const auto p = PositionOf(v);
            if (!p) why = "it lies outside the map's coordinates";
            else places.push_back(*p);
        }
        if (why.empty()) {
            // The count for each kind includes the records already staged in this call, so the
            // limit applies to the combined total.
            const int have = r.kind == RecordKind::Line ? haveLines + static_cast<int>(lines.size())
                             : r.kind == RecordKind::Point ? havePoints + static_cast<int>(points.size())
                                                           : haveTexts + static_cast<int>(texts.size());
            if (have >= kMaxRecords) {
                why = std::string("more than ") + std::to_string(kMaxRecords) +
                      (r.kind == RecordKind::Line ? " lines" : r.kind == RecordKind::Point ? " points" : " texts");
                brokeLines = true;
            }
        }
        if (!why.empty()) {
            out.leftOut.push_back(r.where + ": " + why);
            continue;
        }
        if (changed) out.notes.push_back(r.where + ": line breaks read as blanks");
        if (r.kind == RecordKind::Line) {
            SurveyLine l;
            l.start = places.front();
            l.end = places.back();
            // The interior vertices become relay points, taken from the thinned vertices. The ends
            // come from the mesh-fitted places.
            for (std::size_t i = 1; i + 1 < places.size(); ++i) l.relayPoints.push_back(GeoPointOf(vertices[i]));
            l.description = text;
            l.colorIndex = r.colorIndex;
            lines.push_back(std::move(l));
        } else if (r.kind == RecordKind::Point) {
            SurveyPoint p;
            p.position = places.front();
            p.description = text;
            p.colorIndex = r.colorIndex;
            p.items = items;
            points.push_back(std::move(p));
        } else {
            SurveyText t;
            t.position = places.front();
            t.text = text;
            t.colorIndex = r.colorIndex;
            texts.push_back(std::move(t));
        }
    }
    (void)brokeLines;
    (void)thinned;
    // The error quotes only the first record that does not fit. The count covers them all.
    if (!out.leftOut.empty() && !takeWhatFits) {
        out.error = std::to_string(out.leftOut.size()) + " of " + std::to_string(records.size()) +
                    " records do not fit; nothing was imported (first: " + out.leftOut.front() + ")";
        return out;
    }
    // Appending into a blank placeholder list replaces the placeholder instead of keeping it
    // before the new records.
    const auto append = [](auto& list, auto&& added) {
        if (added.empty()) return;
        if (OnlyBlank(list)) {
            list.Assign(std::move(added));
        } else {
            for (auto& r : added) list.Raw().push_back(std::move(r));
        }
    };
    out.linesAdded = static_cast<int>(lines.size());
    out.pointsAdded = static_cast<int>(points.size());
    out.textsAdded = static_cast<int>(texts.size());
    // Read before appending, because the append below replaces the placeholder and the list would
    // no longer look blank.
    out.pointsWereBlank = OnlyBlank(data.points);
    append(data.lines, std::move(lines));
    append(data.points, std::move(points));
    append(data.texts, std::move(texts));
    // Labels are committed only here, so a cancelled import also leaves the labels unchanged.
    data.itemLabels = labels;
    out.ok = true;
    return out;
}

// Keeps one contour flag per point. New points default to true, and the flags of existing points
// are kept. When the points were only a placeholder, its flag is dropped first, so index 0 belongs
// to the first imported point.
void ContourUseAfterFit(const FitResult& fit, const SurveyData& data, std::vector<bool>& contourUse) {
    if (!fit.ok || fit.pointsAdded == 0) return;
    if (fit.pointsWereBlank) contourUse.clear();
    contourUse.resize(static_cast<std::size_t>(data.pointCount()), true);
}

}  // namespace tundrix
