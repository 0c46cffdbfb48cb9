// The exchange formats by name and by file name: nothing here loads GDAL, so
// a program that only names formats (tundrix-tool's lean commands) does not
// start it.

#include <filesystem>

#include "exchange/exchange.h"

namespace tundrix {

namespace {

// One row per format: its enum value, the name used in commands and messages, and whether the
// format is written in a zone's plane coordinates (see FormatTakesZone).
struct FormatRow {
    ExchangeFormat format;
    const char* name;
    bool zone;
};

// Every lookup below scans this table in order. The table alone decides which formats exist and
// the order ExchangeFormats returns. A format absent from it is named "?" and takes no zone.
const FormatRow kFormats[] = {
    {ExchangeFormat::GeoJson, "geojson", false}, {ExchangeFormat::Kml, "kml", false},
    {ExchangeFormat::Kmz, "kmz", false},         {ExchangeFormat::Gpx, "gpx", false},
    {ExchangeFormat::Shp, "shp", true},          {ExchangeFormat::Gpkg, "gpkg", true},
    {ExchangeFormat::Dxf, "dxf", true},          {ExchangeFormat::Xlsx, "xlsx", true},
    {ExchangeFormat::Csv, "csv", true},          {ExchangeFormat::Sima, "sima", true},
    {ExchangeFormat::PostGis, "postgis", false},
};

}  // namespace

// Matching is exact and case-sensitive, so "GPX" finds nothing where "gpx" finds the GPX format.
std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name) {
    for (const auto& row : kFormats)
        if (name == row.name) return row.format;
    return std::nullopt;
}

const char* ExchangeFormatName(ExchangeFormat format) {
    for (const auto& row : kFormats)
        if (row.format == format) return row.name;
    return "?";
}

const std::vector<ExchangeFormat>& ExchangeFormats() {
    // Built once, on the first call, in table order, so callers may keep the returned reference
    // for the program's life.
    static const std::vector<ExchangeFormat> all = [] {
        std::vector<ExchangeFormat> v;
        for (const auto& row : kFormats) v.push_back(row.format);
        return v;
    }();
    return all;
}

bool FormatTakesZone(ExchangeFormat format) {
    for (const auto& row : kFormats)
        if (row.format == format) return row.zone;
    return false;
}

std::optional<ExchangeFormat> ExchangeFormatOfPath(const std::string& path) {
    // A GDAL PostgreSQL connection string ("PG:...") has no file extension, so it is recognised by
    // its prefix before the extension is examined.
    if (path.rfind("PG:", 0) == 0) return ExchangeFormat::PostGis;
    std::string ext = std::filesystem::path(path).extension().string();
    // The extension is lowered in ASCII only, so "Track.GPX" matches ".gpx". Further down, ".json"
    // and ".sim" are accepted as aliases of GeoJSON and Sima.
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ext == ".gpx") return ExchangeFormat::Gpx;
    if (ext == ".kml") return ExchangeFormat::Kml;
    if (ext == ".kmz") return ExchangeFormat::Kmz;
    if (ext == ".geojson" || ext == ".json") return ExchangeFormat::GeoJson;
    if (ext == ".gpkg") return ExchangeFormat::Gpkg;
    if (ext == ".shp") return ExchangeFormat::Shp;
    if (ext == ".csv") return ExchangeFormat::Csv;
    if (ext == ".sim" || ext == ".sima") return ExchangeFormat::Sima;
    if (ext == ".dxf") return ExchangeFormat::Dxf;
    if (ext == ".xlsx") return ExchangeFormat::Xlsx;
    return std::nullopt;
}

}  // namespace tundrix
