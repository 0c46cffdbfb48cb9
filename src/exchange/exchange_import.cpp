// Import, its first half: records read from a file (GDAL, or the text
// readers) or from the team database. Fitting them to the survey data is
// exchange_fit.cpp.

#include <gdal.h>
#include <cpl_string.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "base/utf8.h"
#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"
#include "exchange/text_exchange.h"
#include "files/text_file.h"

namespace tundrix {

using namespace exchange_detail;

namespace {

// Fields of the formats' own schemas, and those our export writes for its
// own use: none of them becomes an item.
const std::set<std::string>& SchemaFields() {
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
    for (const char* prefix : {"tundrix_", "ogr_"}) {
        const std::string p = prefix;
        if (name.size() > p.size() && name.compare(0, p.size(), p) == 0) return name.substr(p.size());
    }
    return name;
}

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
    std::map<std::string, int> skipped;  // geometry type -> count
    const bool gpx = format == ExchangeFormat::Gpx;
    for (OGRLayer* layer : ds.GetLayers()) {
        const std::string layerName = layer->GetName();
        if (gpx && (layerName == "route_points" || layerName == "track_points")) continue;
        if (format == ExchangeFormat::PostGis && layerName.rfind("tundrix_", 0) != 0) continue;
        std::unique_ptr<OGRCoordinateTransformation> transform;
        if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
            OGRSpatialReference source(*srs);
            source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            // Geographic WGS 84 and JGD2011 are taken as one (they differ by
            // centimetres here); anything else is converted.
            if (!source.IsGeographic()) {
                transform.reset(OGRCreateCoordinateTransformation(&source, &target));
                if (!transform) {
                    out.result.status = Failure{name + ": layer " + layerName + ": " + GdalError("its coordinates cannot be converted")};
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
        const auto find = [&](const char* want) {
            for (int i = 0; i < fieldCount; ++i)
                if (LowerAscii(plain[static_cast<std::size_t>(i)]) == LowerAscii(want)) return i;
            return -1;
        };
        const int fName = find("name"), fDesc = find("description") >= 0 ? find("description") : find("descriptio"), fText = find("text"), fKind = find("kind"),
                  fType = find("type"), fColor = find("colorIndex"), fEle = find("ele"), fTime = find("time"),
                  fSurvey = find("survey");
        const int fLabels = find("item_labels");
        const std::string lowerLayer = LowerAscii(layerName);
        const bool textLayer = lowerLayer.size() >= 5 && lowerLayer.compare(lowerLayer.size() - 5, 5, "texts") == 0;
        layer->ResetReading();
        long long n = 0;
        for (auto& feature : *layer) {
            ++n;
            if (fSurvey >= 0 && !survey.empty() && feature->GetFieldAsString(fSurvey) != survey) continue;
            const std::string where = name + ": " + layerName + " feature " + std::to_string(n);
            OGRGeometry* g = feature->GetGeometryRef();
            if (!g) {
                ++skipped["no geometry"];
                continue;
            }
            if (transform && g->transform(transform.get()) != OGRERR_NONE) {
                out.result.status = Failure{where + ": its coordinates cannot be converted"};
                return out;
            }
            const auto str = [&](int i) { return i >= 0 && feature->IsFieldSetAndNotNull(i) ? std::string(feature->GetFieldAsString(i)) : std::string(); };
            ImportedRecord base;
            base.where = where;
            const std::string kindText = LowerAscii(str(fKind >= 0 ? fKind : fType));
            const bool isText = kindText == "text" || textLayer || (!str(fText).empty() && fKind < 0 && fType < 0);
            if (isText) {
                base.description = !str(fText).empty() ? str(fText) : str(fName);
            } else if (gpx) {
                base.description = !str(fName).empty() ? str(fName) : str(fDesc);
            } else {
                base.description = !str(fDesc).empty() ? str(fDesc) : str(fName);
            }
            if (fColor >= 0) {
                const int c = feature->GetFieldAsInteger(fColor);
                if (c >= 0 && c <= 6) base.colorIndex = static_cast<std::int16_t>(c);
            }
            std::vector<std::pair<std::string, std::string>> fields;
            if (fEle >= 0 && feature->IsFieldSetAndNotNull(fEle))
                fields.emplace_back("標高", DecimalText(feature->GetFieldAsDouble(fEle), 3));
            if (fTime >= 0 && feature->IsFieldSetAndNotNull(fTime)) fields.emplace_back("時刻", DateTimeText(*feature, fTime));
            // The team database keeps the labels of item1 .. item10 beside them.
            std::vector<std::string> itemLabels;
            if (fLabels >= 0) {
                const std::string all = str(fLabels);
                for (std::size_t start = 0;;) {
                    const auto tab = all.find('\t', start);
                    itemLabels.push_back(all.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
                    if (tab == std::string::npos) break;
                    start = tab + 1;
                }
            }
            for (int i = 0; i < fieldCount; ++i) {
                std::string p = plain[static_cast<std::size_t>(i)];
                if (SchemaFields().count(LowerAscii(p)) != 0) continue;
                if (fLabels >= 0 && p.size() > 4 && p.compare(0, 4, "item") == 0) {
                    const auto n = ParseNumber(p.substr(4));
                    if (n && *n >= 1 && *n <= static_cast<double>(itemLabels.size())) p = itemLabels[static_cast<std::size_t>(*n) - 1];
                }
                fields.emplace_back(p, str(i));
            }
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
                    if (!isText) r.fields = fields;
                } else if (t == wkbLineString) {
                    const auto* l = part->toLineString();
                    r.kind = RecordKind::Line;
                    for (int i = 0; i < l->getNumPoints(); ++i) r.vertices.push_back({l->getX(i), l->getY(i)});
                } else {
                    ++skipped[OGRGeometryTypeToName(part->getGeometryType())];
                    continue;
                }
                for (const auto& v : r.vertices) {
                    if (!std::isfinite(v.longitude) || !std::isfinite(v.latitude)) {
                        out.result.status = Failure{where + ": a coordinate is not a number"};
                        return out;
                    }
                }
                out.records.push_back(std::move(r));
            }
        }
    }
    for (const auto& [type, count] : skipped)
        out.result.notes.push_back(name + ": " + std::to_string(count) + " features skipped (" + type + ")");
    return out;
}

}  // namespace

ReadRecords ReadExchangeFile(const std::string& path, const ImportOptions& options) {
    ReadRecords out;
    const auto format = ExchangeFormatOfPath(path);
    const std::string name = std::filesystem::path(path).filename().string();
    if (!format) {
        out.result.status = Failure{path + ": the extension names no format that can be imported"};
        return out;
    }
    if (*format == ExchangeFormat::PostGis) {
        if (options.survey.empty()) {
            out.result.status = Failure{"the team database: which survey (--survey NAME)"};
            return out;
        }
        StartGdal();
        const char* pg[] = {"PostgreSQL", nullptr};
        std::unique_ptr<GDALDataset, DatasetClose> ds(
            GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, pg, nullptr, nullptr));
        if (!ds) {
            std::string why = GdalError("cannot connect");
            if (const auto pw = why.find("password="); pw != std::string::npos) why = why.substr(0, pw);
            for (std::size_t at; (at = why.find(path)) != std::string::npos;) why.replace(at, path.size(), "");
            out.result.status = Failure{"the team database: " + why};
            return out;
        }
        out = ReadDataset(*ds, "team database", *format, options.survey);
        if (out.result.Ok() && out.records.empty()) {
            out.result.status = Failure{"the team database holds no rows of the survey " + options.survey};
        }
        if (!out.result.Ok()) out.records.clear();
        return out;
    }
    if (*format == ExchangeFormat::Csv || *format == ExchangeFormat::Sima) {
        const auto bytes = ReadWholeFile(path, options.maxFileBytes);
        if (!bytes.Ok()) {
            out.result.status = Failure{path + ": " + bytes.Reason()};
            return out;
        }
        out = *format == ExchangeFormat::Csv ? ReadCsvText(bytes.Value(), name, options)
                                             : ReadSimaText(bytes.Value(), name, options);
        if (!out.result.Ok()) out.records.clear();  // nothing of a file that fails
        return out;
    }
    const char* driver = DriverOf(*format);
    if (!driver) {
        out.result.status = Failure{path + ": " + ExchangeFormatName(*format) + " files cannot be imported"};
        return out;
    }
    // Bounded reading: the file (and a Shapefile's .dbf) must be within the limit.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        out.result.status = Failure{path + ": " + (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file")};
        return out;
    }
    std::uint64_t total = std::filesystem::file_size(path, ec);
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
            out.result.status = Failure{path + ": the Shapefile has no .dbf beside it (its attributes)"};
            return out;
        }
    }
    if (total > options.maxFileBytes) {
        out.result.status = Failure{path + ": the file is larger than " + std::to_string(options.maxFileBytes >> 20) + " MB"};
        return out;
    }
    StartGdal();
    const char* drivers[] = {driver, nullptr};
    std::unique_ptr<GDALDataset, DatasetClose> ds(
        GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, nullptr, nullptr));
    if (!ds) {
        out.result.status = Failure{path + ": " + GdalError(std::string("not a readable ") + ExchangeFormatName(*format) + " file")};
        return out;
    }
    out = ReadDataset(*ds, name, *format, {});
    if (!out.result.Ok()) out.records.clear();
    // A reader that stopped on broken content says so through GDAL's error.
    if (out.result.Ok() && CPLGetLastErrorType() >= CE_Failure) {
        out.result.status = Failure{path + ": " + GdalError("the file is broken")};
        out.records.clear();
    }
    return out;
}

}  // namespace tundrix
