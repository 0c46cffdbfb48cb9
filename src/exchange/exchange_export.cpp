// Export: the placed objects as a table of records in the output's
// coordinates, then written by GDAL (into a private temporary folder, put in
// place all at once) or by the text writers of csv and sima.

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <map>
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

std::vector<std::string> ShapefileFieldNames(const std::vector<std::string>& names) {
    // The CP932 bytes of a name cut to `limit` bytes at a whole character;
    // a character CP932 cannot hold becomes "_".
    const auto cut = [](const std::string& name, std::size_t limit) {
        std::string out;    // UTF-8
        std::size_t bytes = 0;
        for (char32_t c : FromUtf8(name)) {
            std::string ch = ToUtf8(std::u32string(1, c));
            const auto enc = EncodeCp932(ch);
            if (!enc) ch = "_";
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
        for (int k = 2; taken.count(LowerAscii(field)) != 0; ++k) {
            const std::string tail = "_" + std::to_string(k);
            field = cut(name, 10 - tail.size()) + tail;
        }
        taken.insert(LowerAscii(field));
        result.push_back(field);
    }
    return result;
}

namespace {

const char* KindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Point: return "point";
        case RecordKind::Line: return "line";
        case RecordKind::Text: return "text";
    }
    return "";
}

const char* LayerName(RecordKind kind) {
    switch (kind) {
        case RecordKind::Point: return "points";
        case RecordKind::Line: return "lines";
        case RecordKind::Text: return "texts";
    }
    return "";
}

constexpr RecordKind kKinds[] = {RecordKind::Point, RecordKind::Line, RecordKind::Text};

GeoPoint PlaceOf(const MapPosition& p) { return MeshToGeo(p.meshCode, p.normX, p.normY); }

// The records of every source in the output's coordinates. False, with the
// reason, when a place has no plane coordinates in the zone.
bool BuildTable(const std::vector<ExportSource>& sources, const ExportOptions& options, OutTable& table,
                std::string& error) {
    std::unique_ptr<PlaneProjection> plane;
    if (options.zone != 0) {
        plane = std::make_unique<PlaneProjection>();
        if (!plane->Ready()) {
            error = plane->Problem();
            return false;
        }
    }
    const auto convert = [&](GeoPoint g, std::pair<double, double>& xy) {
        const Degrees d = DegreesOf(g);
        if (!plane) {
            xy = {d.longitude, d.latitude};
            return true;
        }
        const auto p = plane->ToPlane(options.zone, d);
        if (!p) return false;
        xy = {p->y, p->x};  // east, north
        return true;
    };
    std::set<std::string> names;
    for (const auto& src : sources) {
        if (!src.data) continue;
        const SurveyData& d = *src.data;
        int n = 0;
        for (const auto& l : d.lines.Raw()) {
            ++n;
            if (!isPlaced(l)) continue;
            OutRecord r;
            r.kind = RecordKind::Line;
            r.source = src.name;
            r.text = l.description;
            r.colorIndex = l.colorIndex;
            r.relayCount = l.relayCount();
            std::vector<GeoPoint> nodes = LineControlPoints(l);
            if (options.curves && !l.relayPoints.empty()) nodes = CurveSamples(std::span<const GeoPoint>(nodes));
            for (const auto& g : nodes) {
                r.xy.emplace_back();
                if (!convert(g, r.xy.back())) {
                    error = src.name + ": line " + std::to_string(n) + " lies where zone " +
                            std::to_string(options.zone) + " has no plane coordinates";
                    return false;
                }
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
            for (int i = 0; i < kItemCount; ++i) {
                const auto k = static_cast<std::size_t>(i);
                r.items.emplace_back(itemNames[k], p.items[k]);
                if (names.insert(itemNames[k]).second) table.itemNames.push_back(itemNames[k]);
            }
            r.xy.emplace_back();
            if (!convert(PlaceOf(p.position), r.xy.back())) {
                error = src.name + ": point " + std::to_string(n) + " lies where zone " +
                        std::to_string(options.zone) + " has no plane coordinates";
                return false;
            }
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
            if (!convert(PlaceOf(t.position), r.xy.back())) {
                error = src.name + ": text " + std::to_string(n) + " lies where zone " +
                        std::to_string(options.zone) + " has no plane coordinates";
                return false;
            }
            table.records.push_back(std::move(r));
        }
    }
    return true;
}

// ---- GDAL ---------------------------------------------------------------

struct DatasetClose {
    void operator()(GDALDataset* d) const { GDALClose(d); }
};
using Dataset = std::unique_ptr<GDALDataset, DatasetClose>;

class StringList {
public:
    ~StringList() { CSLDestroy(list_); }
    void Set(const char* key, const std::string& value) { list_ = CSLSetNameValue(list_, key, value.c_str()); }
    char** Get() const { return list_; }

private:
    char** list_ = nullptr;
};

struct Column {
    std::string name;       // the field name in the file
    OGRFieldType type = OFTString;
    std::function<std::string(const OutRecord&)> text;  // OFTString
    std::function<int(const OutRecord&)> number;         // OFTInteger
};

// How one format lays out its layers.
struct Layout {
    const char* driver = "";
    bool oneLayer = false;           // dxf: all kinds in one layer, by its Layer field
    bool gpx = false;                // waypoints and tracks
    bool geometryAsColumns = false;  // xlsx: coordinates in columns
    bool nameField = false;          // kml: the description as the placemark's name too
    bool withSurvey = false;         // postgis
};

std::string ItemValue(const OutRecord& r, const std::string& name) {
    for (const auto& [n, v] : r.items)
        if (n == name) return v;
    return {};
}

std::vector<Column> ColumnsOf(RecordKind kind, const OutTable& table, const Layout& layout, bool shapefile,
                              bool plane) {
    std::vector<Column> cols;
    const auto text = [&](std::string name, std::function<std::string(const OutRecord&)> f) {
        cols.push_back({std::move(name), OFTString, std::move(f), nullptr});
    };
    const auto number = [&](std::string name, std::function<int(const OutRecord&)> f) {
        cols.push_back({std::move(name), OFTInteger, nullptr, std::move(f)});
    };
    if (layout.gpx) {
        text("name", [](const OutRecord& r) { return r.text; });
        text("type", [](const OutRecord& r) { return std::string(KindName(r.kind)); });
    }
    if (layout.nameField) text("name", [](const OutRecord& r) { return r.text; });
    if (!layout.withSurvey) text("source", [](const OutRecord& r) { return r.source; });
    if (!layout.gpx) {
        if (kind == RecordKind::Text) text("text", [](const OutRecord& r) { return r.text; });
        else text("description", [](const OutRecord& r) { return r.text; });
    }
    number("colorIndex", [](const OutRecord& r) { return r.colorIndex; });
    if (kind == RecordKind::Line) number("relayCount", [](const OutRecord& r) { return r.relayCount; });
    if (kind == RecordKind::Point) {
        for (const auto& name : table.itemNames)
            text(name, [name](const OutRecord& r) { return ItemValue(r, name); });
    }
    if (layout.geometryAsColumns) {
        const std::string xName = plane ? "Y" : "longitude", yName = plane ? "X" : "latitude";
        const int decimals = plane ? 3 : 8;
        if (kind == RecordKind::Line) {
            text("vertices", [decimals](const OutRecord& r) {
                std::string s;
                for (const auto& [x, y] : r.xy)
                    s += (s.empty() ? "" : " ") + DecimalText(x, decimals) + "," + DecimalText(y, decimals);
                return s;
            });
        } else {
            // Plane coordinates: X (north) first, as surveys write them.
            if (plane) text(yName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].second, decimals); });
            text(xName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].first, decimals); });
            if (!plane) text(yName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].second, decimals); });
        }
    }
    if (shapefile) {
        std::vector<std::string> wanted;
        for (const auto& c : cols) wanted.push_back(c.name);
        const auto names = ShapefileFieldNames(wanted);
        for (std::size_t i = 0; i < cols.size(); ++i) cols[i].name = names[i];
    }
    return cols;
}

std::unique_ptr<OGRGeometry> GeometryOf(const OutRecord& r, bool multi) {
    if (r.kind != RecordKind::Line) return std::make_unique<OGRPoint>(r.xy[0].first, r.xy[0].second);
    auto line = std::make_unique<OGRLineString>();
    line->setNumPoints(static_cast<int>(r.xy.size()), FALSE);
    for (std::size_t i = 0; i < r.xy.size(); ++i) line->setPoint(static_cast<int>(i), r.xy[i].first, r.xy[i].second);
    if (!multi) return line;
    auto m = std::make_unique<OGRMultiLineString>();
    m->addGeometryDirectly(line.release());
    return m;
}

std::string DxfText(std::string s) {
    // The text is a string of the style: quotes and backslashes escaped.
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Writes the layers of `kinds` into `ds`. Returns an empty string on success.
std::string WriteLayers(GDALDataset* ds, const OutTable& table, const Layout& layout, OGRSpatialReference* srs,
                        bool shapefile, bool plane, const std::vector<RecordKind>& kinds, const std::string& survey,
                        const std::vector<std::string>& layerNames, char** lco) {
    for (std::size_t li = 0; li < kinds.size(); ++li) {
        const RecordKind kind = kinds[li];
        OGRwkbGeometryType geomType = kind == RecordKind::Line ? wkbLineString : wkbPoint;
        if (layout.gpx && kind == RecordKind::Line) geomType = wkbMultiLineString;
        if (layout.geometryAsColumns) geomType = wkbNone;
        OGRLayer* layer = ds->CreateLayer(layerNames[li].c_str(), geomType == wkbNone ? nullptr : srs, geomType, lco);
        if (!layer) return GdalError("cannot create the layer " + layerNames[li]);
        std::vector<Column> cols;
        {
            cols = ColumnsOf(kind, table, layout, shapefile, plane);
            if (layout.withSurvey)
                cols.insert(cols.begin(), Column{"survey", OFTString, [&survey](const OutRecord& r) {
                                                     return survey.empty() ? r.source : survey;
                                                 }, nullptr});
            for (const auto& c : cols) {
                OGRFieldDefn def(c.name.c_str(), c.type);
                if (layer->CreateField(&def) != OGRERR_NONE) return GdalError("cannot create the field " + c.name);
            }
        }
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        std::vector<int> index;
        for (const auto& c : cols) index.push_back(defn->GetFieldIndex(c.name.c_str()));
        if (layer->StartTransaction() != OGRERR_NONE) CPLErrorReset();
        for (const auto& r : table.records) {
            // GPX: texts are waypoints too, told apart by their type.
            if (r.kind != kind && !(layout.gpx && kind == RecordKind::Point && r.kind == RecordKind::Text)) continue;
            OGRFeature feature(layer->GetLayerDefn());
            for (std::size_t i = 0; i < cols.size(); ++i) {
                if (index[i] < 0) continue;
                if (cols[i].type == OFTInteger) feature.SetField(index[i], cols[i].number(r));
                else feature.SetField(index[i], cols[i].text(r).c_str());
            }
            if (geomType != wkbNone) feature.SetGeometryDirectly(GeometryOf(r, layout.gpx).release());
            if (layer->CreateFeature(&feature) != OGRERR_NONE)
                return GdalError(std::string("cannot write a feature of ") + LayerName(r.kind));
        }
        if (layer->CommitTransaction() != OGRERR_NONE) CPLErrorReset();
    }
    return {};
}

// Every file of `folder` (a flat folder) read to be put in place beside `target`.
bool CollectFiles(const std::filesystem::path& folder, const std::filesystem::path& targetFolder,
                  std::vector<FileToSave>& files, std::string& error) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        FileToSave f;
        f.path = targetFolder / entry.path().filename();
        if (!ReadWholeFile(entry.path(), f.bytes, UINT64_MAX, error)) return false;
        files.push_back(std::move(f));
    }
    if (ec) error = ec.message();
    return !ec;
}

bool CheckCp932(const OutTable& table, std::string& error) {
    int n = 0;
    for (const auto& r : table.records) {
        ++n;
        bool ok = Cp932CanHold(r.text) && Cp932CanHold(r.source);
        for (const auto& [name, v] : r.items) ok = ok && Cp932CanHold(v) && Cp932CanHold(name);
        if (!ok) {
            error = std::string("a ") + KindName(r.kind) + " of " + r.source +
                    " holds a character that CP932 cannot hold (Shapefile text is CP932)";
            return false;
        }
    }
    return true;
}

ExchangeResult ExportWithGdal(const OutTable& table, const std::string& out, const ExportOptions& options) {
    ExchangeResult result;
    StartGdal();
    Layout layout;
    StringList dsco, lco;
    const ExchangeFormat f = options.format;
    const bool plane = options.zone != 0;
    switch (f) {
        case ExchangeFormat::Kml:
        case ExchangeFormat::Kmz: layout.driver = "LIBKML"; layout.nameField = true; break;
        case ExchangeFormat::Gpx:
            layout.driver = "GPX";
            layout.gpx = true;
            dsco.Set("GPX_USE_EXTENSIONS", "YES");
            dsco.Set("GPX_EXTENSIONS_NS", "tundrix");
            dsco.Set("GPX_EXTENSIONS_NS_URL", "urn:tundrix:survey");
            break;
        case ExchangeFormat::Shp: layout.driver = "ESRI Shapefile"; lco.Set("ENCODING", "CP932"); break;
        case ExchangeFormat::Gpkg: layout.driver = "GPKG"; break;
        case ExchangeFormat::Dxf: layout.driver = "DXF"; layout.oneLayer = true; break;
        case ExchangeFormat::Xlsx: layout.driver = "XLSX"; layout.geometryAsColumns = true; break;
        default: result.error = "not a GDAL format"; return result;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(layout.driver);
    if (!driver) {
        result.error = std::string("GDAL has no ") + layout.driver + " driver";
        return result;
    }
    if (f == ExchangeFormat::Shp && !CheckCp932(table, result.error)) return result;
    OGRSpatialReference srs;
    srs.importFromEPSG(plane ? PlaneZoneEpsg(options.zone) : 6668);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    TempFolder temp;
    if (!temp.Ok()) {
        result.error = "cannot create a temporary folder";
        return result;
    }
    const std::filesystem::path target(out);
    const std::string stem = target.stem().string().empty() ? "survey" : target.stem().string();
    std::vector<RecordKind> kinds;
    for (RecordKind k : kKinds)
        if (table.Count(k) > 0 || f == ExchangeFormat::Gpkg || f == ExchangeFormat::Kml || f == ExchangeFormat::Kmz ||
            f == ExchangeFormat::Xlsx)
            kinds.push_back(k);
    if (f == ExchangeFormat::Gpx) {
        // Points and texts are waypoints (told apart by their type), lines tracks.
        Dataset ds(driver->Create((temp.Path() / target.filename()).c_str(), 0, 0, 0, GDT_Unknown, dsco.Get()));
        if (!ds) {
            result.error = GdalError("cannot create the GPX file");
            return result;
        }
        std::string error = WriteLayers(ds.get(), table, layout, &srs, false, false, {RecordKind::Point}, {},
                                        {"waypoints"}, nullptr);
        if (error.empty())
            error = WriteLayers(ds.get(), table, layout, &srs, false, false, {RecordKind::Line}, {}, {"tracks"}, nullptr);
        if (!error.empty()) {
            result.error = error;
            return result;
        }
    } else if (f == ExchangeFormat::Shp) {
        for (RecordKind k : kinds) {
            const auto file = temp.Path() / (stem + "_" + LayerName(k) + ".shp");
            Dataset ds(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
            if (!ds) {
                result.error = GdalError("cannot create " + file.filename().string());
                return result;
            }
            const std::string error = WriteLayers(ds.get(), table, layout, &srs, true, plane, {k}, {},
                                                  {stem + "_" + LayerName(k)}, lco.Get());
            if (!error.empty()) {
                result.error = error;
                return result;
            }
        }
        if (kinds.empty()) {
            result.error = "nothing placed to export";
            return result;
        }
    } else {
        const auto file = temp.Path() / target.filename();
        Dataset ds(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, dsco.Get()));
        if (!ds) {
            result.error = GdalError("cannot create " + target.filename().string());
            return result;
        }
        std::vector<std::string> names;
        std::vector<RecordKind> layerKinds = kinds;
        if (layout.oneLayer) {
            names = {"entities"};
            layerKinds = {RecordKind::Point};
            // One layer, the kinds in turn (by WriteLayers' oneLayer filter).
            const std::string error = [&] {
                OGRLayer* layer = ds->CreateLayer("entities", &srs, wkbUnknown, nullptr);
                if (!layer) return GdalError("cannot create the DXF layer");
                OGRFieldDefn def("Layer", OFTString);
                if (layer->GetLayerDefn()->GetFieldIndex("Layer") < 0) layer->CreateField(&def);
                for (const auto& r : table.records) {
                    OGRFeature feature(layer->GetLayerDefn());
                    feature.SetField("Layer", LayerName(r.kind));
                    if (r.kind == RecordKind::Text)
                        feature.SetStyleString(("LABEL(f:\"Arial\",t:\"" + DxfText(r.text) + "\")").c_str());
                    feature.SetGeometryDirectly(GeometryOf(r, false).release());
                    if (layer->CreateFeature(&feature) != OGRERR_NONE)
                        return GdalError(std::string("cannot write a ") + KindName(r.kind));
                }
                return std::string();
            }();
            if (!error.empty()) {
                result.error = error;
                return result;
            }
        } else {
            for (RecordKind k : layerKinds) names.push_back(LayerName(k));
            const std::string error =
                WriteLayers(ds.get(), table, layout, &srs, false, plane, layerKinds, {}, names, lco.Get());
            if (!error.empty()) {
                result.error = error;
                return result;
            }
        }
        CPLErrorReset();
        GDALClose(ds.release());
        if (CPLGetLastErrorType() >= CE_Failure) {
            result.error = GdalError("cannot finish " + target.filename().string());
            return result;
        }
    }
    std::vector<FileToSave> files;
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    if (!CollectFiles(temp.Path(), folder, files, result.error)) return result;
    if (f != ExchangeFormat::Shp) {
        // Single-file formats: the output keeps its own name.
        std::erase_if(files, [&](const FileToSave& fs) { return fs.path.filename() != target.filename(); });
        if (files.size() == 1) files[0].path = target;
    }
    if (files.empty()) {
        result.error = "GDAL wrote nothing";
        return result;
    }
    result.error = SaveFilesTogether(files);
    result.ok = result.error.empty();
    return result;
}

// The connection string may hold a password: a message never repeats it.
std::string Scrubbed(std::string message, const std::string& connection) {
    for (std::size_t at; !connection.empty() && (at = message.find(connection)) != std::string::npos;)
        message.replace(at, connection.size(), "(the team database)");
    const auto pw = message.find("password=");
    if (pw != std::string::npos) message = message.substr(0, pw) + "password=(hidden)";
    return message;
}

// The team database: the tables tundrix_points, tundrix_lines and
// tundrix_texts (created when missing), the rows of each survey replaced
// in one transaction. Items go in item1 .. item10 with their labels, tab
// separated, in item_labels.
ExchangeResult ExportPostGis(const OutTable& table, const std::string& connection, const std::string& survey) {
    ExchangeResult result;
    StartGdal();
    const char* drivers[] = {"PostgreSQL", nullptr};
    Dataset ds(GDALDataset::Open(connection.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE, drivers, nullptr, nullptr));
    if (!ds) {
        result.error = Scrubbed(GdalError("cannot connect to the team database"), connection);
        return result;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(6668);
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    const auto surveyOf = [&](const OutRecord& r) { return survey.empty() ? r.source : survey; };
    std::set<std::string> surveys;
    for (const auto& r : table.records) surveys.insert(surveyOf(r));
    if (ds->StartTransaction() != OGRERR_NONE) {
        result.error = Scrubbed(GdalError("cannot start a transaction"), connection);
        return result;
    }
    const auto fail = [&](const std::string& why) {
        ds->RollbackTransaction();
        result.error = Scrubbed(why, connection);
        return result;
    };
    for (RecordKind kind : kKinds) {
        const std::string name = std::string("tundrix_") + LayerName(kind);
        OGRLayer* layer = ds->GetLayerByName(name.c_str());
        CPLErrorReset();
        if (!layer) {
            StringList lco;
            lco.Set("GEOMETRY_NAME", "geom");
            lco.Set("FID", "fid");
            layer = ds->CreateLayer(name.c_str(), &srs, kind == RecordKind::Line ? wkbLineString : wkbPoint, lco.Get());
            if (!layer) return fail(GdalError("cannot create the table " + name));
            std::vector<std::pair<std::string, OGRFieldType>> fields = {
                {"survey", OFTString}, {"source", OFTString},
                {kind == RecordKind::Text ? "text" : "description", OFTString}, {"colorindex", OFTInteger}};
            if (kind == RecordKind::Line) fields.emplace_back("relaycount", OFTInteger);
            if (kind == RecordKind::Point) {
                for (int i = 1; i <= kItemCount; ++i) fields.emplace_back("item" + std::to_string(i), OFTString);
                fields.emplace_back("item_labels", OFTString);
            }
            for (const auto& [field, type] : fields) {
                OGRFieldDefn def(field.c_str(), type);
                if (layer->CreateField(&def) != OGRERR_NONE) return fail(GdalError("cannot create " + field));
            }
        }
        // The rows of the surveys written go first (compared here, not in SQL).
        const int fSurvey = layer->GetLayerDefn()->GetFieldIndex("survey");
        if (fSurvey < 0) return fail("the table " + name + " has no survey column");
        std::vector<GIntBig> old;
        layer->ResetReading();
        for (auto& f : *layer)
            if (surveys.count(f->GetFieldAsString(fSurvey)) != 0) old.push_back(f->GetFID());
        for (GIntBig fid : old)
            if (layer->DeleteFeature(fid) != OGRERR_NONE) return fail(GdalError("cannot replace the rows of " + name));
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        for (const auto& r : table.records) {
            if (r.kind != kind) continue;
            OGRFeature f(layer->GetLayerDefn());
            f.SetField("survey", surveyOf(r).c_str());
            f.SetField("source", r.source.c_str());
            f.SetField(kind == RecordKind::Text ? "text" : "description", r.text.c_str());
            f.SetField("colorindex", r.colorIndex);
            if (kind == RecordKind::Line && defn->GetFieldIndex("relaycount") >= 0) f.SetField("relaycount", r.relayCount);
            if (kind == RecordKind::Point) {
                std::string labels;
                for (std::size_t i = 0; i < r.items.size() && i < static_cast<std::size_t>(kItemCount); ++i) {
                    f.SetField(("item" + std::to_string(i + 1)).c_str(), r.items[i].second.c_str());
                    labels += (i ? "\t" : "") + r.items[i].first;
                }
                f.SetField("item_labels", labels.c_str());
            }
            f.SetGeometryDirectly(GeometryOf(r, false).release());
            if (layer->CreateFeature(&f) != OGRERR_NONE) return fail(GdalError("cannot write a row of " + name));
        }
    }
    if (ds->CommitTransaction() != OGRERR_NONE) {
        result.error = Scrubbed(GdalError("cannot commit"), connection);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace

ExchangeResult ExportSurveys(const std::vector<ExportSource>& sources, const std::string& out,
                             const ExportOptions& options) {
    ExchangeResult result;
    if (options.zone != 0 && !IsPlaneZone(options.zone)) {
        result.error = "the zone is 11, 12 or 13";
        return result;
    }
    if (options.zone != 0 && !FormatTakesZone(options.format)) {
        result.error = std::string(ExchangeFormatName(options.format)) + " holds longitude and latitude only (no --zone)";
        return result;
    }
    if (options.format == ExchangeFormat::Sima && options.zone == 0) {
        result.error = "sima holds plane coordinates: give the zone (--zone 11, 12 or 13)";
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
        result.error = SaveFileStreamed(out, [&](const ByteSink& sink) {
            std::string piece;
            GeoJsonWriter w(piece, &sink);
            w.Begin();
            for (const auto& src : geo) w.Survey(src, go);
            w.End();
            return std::string();
        });
        result.ok = result.error.empty();
        return result;
    }
    OutTable table;
    if (!BuildTable(sources, options, table, result.error)) return result;
    if (options.format == ExchangeFormat::Csv || options.format == ExchangeFormat::Sima) {
        std::string bytes;
        if (options.format == ExchangeFormat::Csv) {
            if (!WriteCsv(table, options.zone != 0, options.encoding, bytes, result)) return result;
        } else if (!WriteSima(table, bytes, result)) {
            return result;
        }
        result.error = SaveFileAtomically(out, bytes);
        result.ok = result.error.empty();
        return result;
    }
    if (options.format == ExchangeFormat::PostGis) {
        if (out.rfind("PG:", 0) != 0) {
            result.error = "the team database is named by a connection string beginning PG:";
            return result;
        }
        return ExportPostGis(table, out, options.survey);
    }
    auto r = ExportWithGdal(table, out, options);
    return r;
}

}  // namespace tundrix
