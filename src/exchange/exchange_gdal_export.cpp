// The export through GDAL's drivers (kml, kmz, gpx, shp, gpkg, dxf, xlsx):
// the layers written into a private temporary folder, then every file put in
// place at once.

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <functional>
#include <set>

#include "exchange/exchange.h"
#include "exchange/exchange_gdal.h"
#include "exchange/exchange_internal.h"
#include "files/safe_save.h"
#include "files/text_file.h"

namespace tundrix::exchange_detail {

namespace {

// One output field. Exactly one of `text` or `number` is set, matching `type`. WriteLayers calls
// the one the type selects for each record.
struct Column {
    std::string name;       // the field name in the file
    OGRFieldType type = OFTString;
    std::function<std::string(const OutRecord&)> text;  // OFTString
    std::function<int(const OutRecord&)> number;         // OFTInteger
};

// How one format lays out its layers.
struct Layout {
    // The GDAL driver name that ExportWithGdal passes to GetDriverByName. It stays empty for
    // formats the switch rejects.
    const char* driver = "";
    bool oneLayer = false;           // dxf: all kinds in one layer, by its Layer field
    bool gpx = false;                // waypoints and tracks
    bool geometryAsColumns = false;  // xlsx: coordinates in columns
    bool nameField = false;          // kml: the description as the placemark's name too
    bool withSurvey = false;         // postgis
};

// Returns the value of the first item with this name, or an empty string when the record has no
// such item.
std::string ItemValue(const OutRecord& r, const std::string& name) {
    for (const auto& [n, v] : r.items)
        if (n == name) return v;
    return {};
}

// Builds the field list in the order the fields appear in the file. The flags select the name,
// type, source, description, colour, relay, item and coordinate columns. With `shapefile` the
// names are shortened to fit Shapefile field-name rules. With `plane` the coordinate columns are
// named and rounded for a plane zone.
std::vector<Column> ColumnsOf(RecordKind kind, const OutTable& table, const Layout& layout, bool shapefile,
                              bool plane) {
    std::vector<Column> cols;
    const auto text = [&](std::string name, std::function<std::string(const OutRecord&)> f) {
        cols.push_back({std::move(name), OFTString, std::move(f), nullptr});
    };
    const auto number = [&](std::string name, std::function<int(const OutRecord&)> f) {
        cols.push_back({std::move(name), OFTInteger, nullptr, std::move(f)});
    };
    // In GPX the text goes under "name" and the record kind under "type". The import uses "type"
    // to tell text waypoints from point waypoints.
    if (layout.gpx) {
        text("name", [](const OutRecord& r) { return r.text; });
        text("type", [](const OutRecord& r) { return std::string(KindName(r.kind)); });
    }
    if (layout.nameField) text("name", [](const OutRecord& r) { return r.text; });
    // With `withSurvey` the column is left out, because WriteLayers puts a survey column first
    // that already falls back to the source.
    if (!layout.withSurvey) text("source", [](const OutRecord& r) { return r.source; });
    if (!layout.gpx) {
        // Text layers carry the text under "text" and every other layer under "description". The
        // import reads both names back.
        if (kind == RecordKind::Text) text("text", [](const OutRecord& r) { return r.text; });
        else text("description", [](const OutRecord& r) { return r.text; });
    }
    number("colorIndex", [](const OutRecord& r) { return r.colorIndex; });
    if (kind == RecordKind::Line) number("relayCount", [](const OutRecord& r) { return r.relayCount; });
    // Only points carry items: one string column per name in table.itemNames, in that order. A
    // record lacking an item writes an empty value.
    if (kind == RecordKind::Point) {
        for (const auto& name : table.itemNames)
            text(name, [name](const OutRecord& r) { return ItemValue(r, name); });
    }
    if (layout.geometryAsColumns) {
        // Plane surveys label the north axis X. So the east coordinate (xy.first) is written as
        // "Y" and the north one (xy.second) as "X". Geographic output uses longitude and latitude.
        const std::string xName = plane ? "Y" : "longitude", yName = plane ? "X" : "latitude";
        // Plane coordinates get three decimals, for example 12345.678. Degrees get eight, for
        // example 139.12345678.
        const int decimals = plane ? 3 : 8;
        if (kind == RecordKind::Line) {
            // A line's vertices are written into one cell as "x,y" pairs separated by blanks, for
            // example "139.1,35.2 139.3,35.4".
            text("vertices", [decimals](const OutRecord& r) {
                std::string s;
                for (const auto& [x, y] : r.xy)
                    s += (s.empty() ? "" : " ") + DecimalText(x, decimals) + "," + DecimalText(y, decimals);
                return s;
            });
        } else {
            // Plane coordinates: X (north) first, as surveys write them.
            if (plane) text(yName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].second, decimals); });
            // Point-like records use only their first vertex. For plane output this yields the
            // order Y(north), X(east) as written by the surrounding code, and longitude, latitude
            // otherwise.
            text(xName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].first, decimals); });
            if (!plane) text(yName, [decimals](const OutRecord& r) { return DecimalText(r.xy[0].second, decimals); });
        }
    }
    // The shortened names are assigned back by position, so `names` is expected to hold one entry
    // per column, in the same order.
    if (shapefile) {
        std::vector<std::string> wanted;
        for (const auto& c : cols) wanted.push_back(c.name);
        const auto names = ShapefileFieldNames(wanted);
        for (std::size_t i = 0; i < cols.size(); ++i) cols[i].name = names[i];
    }
    return cols;
}

}  // namespace

// Only lines become line strings. Points and texts become a point at their first vertex, so `xy`
// must not be empty.
std::unique_ptr<OGRGeometry> GeometryOf(const OutRecord& r, bool multi) {
    if (r.kind != RecordKind::Line) return std::make_unique<OGRPoint>(r.xy[0].first, r.xy[0].second);
    auto line = std::make_unique<OGRLineString>();
    // New points are not zeroed because the loop below sets every one of them.
    line->setNumPoints(static_cast<int>(r.xy.size()), FALSE);
    for (std::size_t i = 0; i < r.xy.size(); ++i) line->setPoint(static_cast<int>(i), r.xy[i].first, r.xy[i].second);
    if (!multi) return line;
    auto m = std::make_unique<OGRMultiLineString>();
    // The multi line string takes ownership of the single line, giving GPX its one-segment track.
    m->addGeometryDirectly(line.release());
    return m;
}

namespace {

// Takes a copy and escapes quotes and backslashes. For example, the text a"b\c becomes a\"b\\c
// inside the quoted t: value of the LABEL style.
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
    // `kinds` and `layerNames` run in parallel: layer li gets kinds[li] and layerNames[li]. Every
    // record of the table is scanned once per layer.
    for (std::size_t li = 0; li < kinds.size(); ++li) {
        const RecordKind kind = kinds[li];
        // Lines default to line strings and points or texts to points. GPX lines become multi line
        // strings (tracks), and xlsx writes no geometry at all.
        OGRwkbGeometryType geomType = kind == RecordKind::Line ? wkbLineString : wkbPoint;
        if (layout.gpx && kind == RecordKind::Line) geomType = wkbMultiLineString;
        if (layout.geometryAsColumns) geomType = wkbNone;
        // A layer without geometry is given no spatial reference.
        OGRLayer* layer = ds->CreateLayer(layerNames[li].c_str(), geomType == wkbNone ? nullptr : srs, geomType, lco);
        if (!layer) return GdalError("cannot create the layer " + layerNames[li]);
        std::vector<Column> cols;
        {
            cols = ColumnsOf(kind, table, layout, shapefile, plane);
            // The survey column goes first. An empty `survey` makes each row name its own source
            // instead.
            if (layout.withSurvey)
                cols.insert(cols.begin(), Column{"survey", OFTString, [&survey](const OutRecord& r) {
                                                     return survey.empty() ? r.source : survey;
                                                 }, nullptr});
            // Field creation stops at the first failure, and the error names the field.
            for (const auto& c : cols) {
                OGRFieldDefn def(c.name.c_str(), c.type);
                if (layer->CreateField(&def) != OGRERR_NONE) return GdalError("cannot create the field " + c.name);
            }
        }
        const OGRFeatureDefn* defn = layer->GetLayerDefn();
        std::vector<int> index;
        // Indices are read back from the created layer, because a driver may rename or refuse a
        // field. A column whose index is -1 is skipped when features are filled.
        for (const auto& c : cols) index.push_back(defn->GetFieldIndex(c.name.c_str()));
        // A driver without transactions fails here harmlessly. The error is reset so it does not
        // linger in GDAL's error state, which ExportWithGdal checks after closing the dataset.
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
            // The feature takes ownership of the geometry.
            if (geomType != wkbNone) feature.SetGeometryDirectly(GeometryOf(r, layout.gpx).release());
            if (layer->CreateFeature(&feature) != OGRERR_NONE)
                return GdalError(std::string("cannot write a feature of ") + LayerName(r.kind));
        }
        // As with StartTransaction, a failed commit on a non-transactional driver only clears the
        // error.
        if (layer->CommitTransaction() != OGRERR_NONE) CPLErrorReset();
    }
    return {};
}

// Every file of `folder` (a flat folder) read to be put in place beside `target`.
Status CollectFiles(const std::filesystem::path& folder, const std::filesystem::path& targetFolder,
                    std::vector<FileToSave>& files) {
    // Files are read whole with no size limit. A failure to read any single file ends the
    // collection with that file's status.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        auto bytes = ReadWholeFile(entry.path(), UINT64_MAX);
        if (!bytes.Ok()) return bytes.AsStatus();
        files.push_back({targetFolder / entry.path().filename(), std::move(bytes.Value())});
    }
    // An error opening or iterating the folder is reported after the loop, because the iterator
    // then simply yields nothing.
    if (ec) return Failure{ec.message()};
    return {};
}

// The whole table is checked before anything is written. The failure names the first record whose
// text, source, item name or item value cannot be encoded.
Status CheckCp932(const OutTable& table) {
    for (const auto& r : table.records) {
        bool ok = Cp932CanHold(r.text) && Cp932CanHold(r.source);
        for (const auto& [name, v] : r.items) ok = ok && Cp932CanHold(v) && Cp932CanHold(name);
        if (!ok)
            return Failure{std::string("a ") + KindName(r.kind) + " of " + r.source +
                           " holds a character that CP932 cannot hold (Shapefile text is CP932)"};
    }
    return {};
}

}  // namespace

// Runs in four stages: choose the driver and options, write everything into a temporary folder,
// read the written files back, then save them beside `out` in one SaveFilesTogether call. Any
// failure returns before the save, so existing files at the target are left as they were.
ExchangeResult ExportWithGdal(const OutTable& table, const std::string& out, const ExportOptions& options) {
    ExchangeResult result;
    StartGdal();
    Layout layout;
    StringList dsco, lco;
    const ExchangeFormat f = options.format;
    // A zone of 0 means geographic output. Any other zone selects that zone's plane reference
    // through PlaneZoneEpsg.
    const bool plane = options.zone != 0;
    switch (f) {
        case ExchangeFormat::Kml:
        case ExchangeFormat::Kmz: layout.driver = "LIBKML"; layout.nameField = true; break;
        case ExchangeFormat::Gpx:
            layout.driver = "GPX";
            layout.gpx = true;
            // GPX extensions let fields outside the GPX schema, such as colorIndex, be written
            // under the tundrix prefix. The import strips that prefix again.
            dsco.Set("GPX_USE_EXTENSIONS", "YES");
            dsco.Set("GPX_EXTENSIONS_NS", "tundrix");
            dsco.Set("GPX_EXTENSIONS_NS_URL", "urn:tundrix:survey");
            break;
        // The Shapefile attributes are written in CP932, which is why CheckCp932 runs before any
        // file is created.
        case ExchangeFormat::Shp: layout.driver = "ESRI Shapefile"; lco.Set("ENCODING", "CP932"); break;
        case ExchangeFormat::Gpkg: layout.driver = "GPKG"; break;
        case ExchangeFormat::Dxf: layout.driver = "DXF"; layout.oneLayer = true; break;
        case ExchangeFormat::Xlsx: layout.driver = "XLSX"; layout.geometryAsColumns = true; break;
        // GeoJSON, CSV, Sima and PostGIS are not handled here. Reaching this function with one of
        // them fails.
        default: result.status = Failure{"not a GDAL format"}; return result;
    }
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(layout.driver);
    if (!driver) {
        result.status = Failure{std::string("GDAL has no ") + layout.driver + " driver"};
        return result;
    }
    if (f == ExchangeFormat::Shp) {
        result.status = CheckCp932(table);
        if (!result.Ok()) return result;
    }
    OGRSpatialReference srs;
    srs.importFromEPSG(plane ? PlaneZoneEpsg(options.zone) : 6668);
    // Traditional GIS order keeps coordinates as longitude, latitude (or east, north), matching
    // how GeometryOf passes xy.first and xy.second.
    srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);

    TempFolder temp;
    if (!temp.Ok()) {
        result.status = Failure{"cannot create a temporary folder"};
        return result;
    }
    const std::filesystem::path target(out);
    // An output with no stem, for example a path ending in a separator, gets the stem "survey" for
    // Shapefile file and layer names.
    const std::string stem = target.stem().string().empty() ? "survey" : target.stem().string();
    std::vector<RecordKind> kinds;
    // Kinds with records are always exported. GeoPackage, KML, KMZ and xlsx also get a layer for
    // every kind even when it is empty.
    for (RecordKind k : kKinds)
        if (table.Count(k) > 0 || f == ExchangeFormat::Gpkg || f == ExchangeFormat::Kml || f == ExchangeFormat::Kmz ||
            f == ExchangeFormat::Xlsx)
            kinds.push_back(k);
    if (f == ExchangeFormat::Gpx) {
        // Points and texts are waypoints (told apart by their type), lines tracks.
        Dataset ds(driver->Create((temp.Path() / target.filename()).c_str(), 0, 0, 0, GDT_Unknown, dsco.Get()));
        if (!ds) {
            result.status = Failure{GdalError("cannot create the GPX file")};
            return result;
        }
        // Points and texts go to the "waypoints" layer and lines to "tracks". The tracks are
        // written only if the waypoints succeeded.
        std::string error = WriteLayers(ds.get(), table, layout, &srs, false, false, {RecordKind::Point}, {},
                                        {"waypoints"}, nullptr);
        if (error.empty())
            error = WriteLayers(ds.get(), table, layout, &srs, false, false, {RecordKind::Line}, {}, {"tracks"}, nullptr);
        if (!error.empty()) {
            result.status = Failure{error};
            return result;
        }
    } else if (f == ExchangeFormat::Shp) {
        for (RecordKind k : kinds) {
            const auto file = temp.Path() / (stem + "_" + LayerName(k) + ".shp");
            Dataset ds(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
            if (!ds) {
                result.status = Failure{GdalError("cannot create " + file.filename().string())};
                return result;
            }
            const std::string error = WriteLayers(ds.get(), table, layout, &srs, true, plane, {k}, {},
                                                  {stem + "_" + LayerName(k)}, lco.Get());
            if (!error.empty()) {
                result.status = Failure{error};
                return result;
            }
        }
        // Only reached after the loop, so an empty table fails here without having created any
        // file.
        if (kinds.empty()) {
            result.status = Failure{"nothing placed to export"};
            return result;
        }
    } else {
        const auto file = temp.Path() / target.filename();
        Dataset ds(driver->Create(file.c_str(), 0, 0, 0, GDT_Unknown, dsco.Get()));
        if (!ds) {
            result.status = Failure{GdalError("cannot create " + target.filename().string())};
            return result;
        }
        std::vector<std::string> names;
        std::vector<RecordKind> layerKinds = kinds;
        // DXF is written as one layer of mixed geometry ("entities"). Each feature's kind is
        // recorded in its Layer field, and texts carry a LABEL style holding the text.
        if (layout.oneLayer) {
            names = {"entities"};
            layerKinds = {RecordKind::Point};
            // One layer, the kinds in turn (by WriteLayers' oneLayer filter).
            const std::string error = [&] {
                OGRLayer* layer = ds->CreateLayer("entities", &srs, wkbUnknown, nullptr);
                if (!layer) return GdalError("cannot create the DXF layer");
                OGRFieldDefn def("Layer", OFTString);
                // The Layer field is created only when the layer does not already have one.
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
                result.status = Failure{error};
                return result;
            }
        } else {
            for (RecordKind k : layerKinds) names.push_back(LayerName(k));
            const std::string error =
                WriteLayers(ds.get(), table, layout, &srs, false, plane, layerKinds, {}, names, lco.Get());
            if (!error.empty()) {
                result.status = Failure{error};
                return result;
            }
        }
        // The error state is cleared first, so a failure raised while closing (when the driver
        // flushes the file) is the one caught by the check below.
        CPLErrorReset();
        GDALClose(ds.release());
        if (CPLGetLastErrorType() >= CE_Failure) {
            result.status = Failure{GdalError("cannot finish " + target.filename().string())};
            return result;
        }
    }
    std::vector<FileToSave> files;
    // A bare file name saves into the current folder.
    const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
    result.status = CollectFiles(temp.Path(), folder, files);
    if (!result.Ok()) return result;
    // Only the file named like the target is kept, which drops any other file the driver left in
    // the folder. That file is then given the target path exactly as the caller wrote it.
    if (f != ExchangeFormat::Shp) {
        // Single-file formats: the output keeps its own name.
        std::erase_if(files, [&](const FileToSave& fs) { return fs.path.filename() != target.filename(); });
        if (files.size() == 1) files[0].path = target;
    }
    // This also catches a single-file driver that wrote under another name.
    if (files.empty()) {
        result.status = Failure{"GDAL wrote nothing"};
        return result;
    }
    result.status = SaveFilesTogether(files);
    return result;
}

}  // namespace tundrix::exchange_detail
