#pragma once
// Survey data in and out through other programs' formats. Export writes the
// placed objects of one or more surveys; import reads records from a file and
// fits them to the survey data's limits. GDAL's vector API carries every
// format it writes; CSV and SIMA are plain text written here. The program's
// own files are not touched by any of this.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "coords/plane.h"
#include "survey/survey_data.h"
#include "view/view_range.h"

namespace tundrix {

enum class ExchangeFormat { GeoJson, Kml, Kmz, Gpx, Shp, Gpkg, Dxf, Xlsx, Csv, Sima, PostGis };

// "geojson", "kml", ... as the command line writes them.
std::optional<ExchangeFormat> ExchangeFormatNamed(std::string_view name);
const char* ExchangeFormatName(ExchangeFormat format);
// The formats in the order the export lists them.
const std::vector<ExchangeFormat>& ExchangeFormats();
// Whether the format can hold plane coordinates (--zone).
bool FormatTakesZone(ExchangeFormat format);
// The format a file name's extension says, for import: .gpx, .kml, .kmz,
// .geojson/.json, .gpkg, .shp, .csv, .sim/.sima, .dxf, .xlsx; a
// connection string beginning "PG:" is the team database.
std::optional<ExchangeFormat> ExchangeFormatOfPath(const std::string& path);

enum class TextEncoding { Utf8Bom, Cp932 };

// One survey to export; `name` names it in the output (source column, or
// the survey column of the team database).
struct ExportSource {
    const SurveyData* data = nullptr;
    std::string name;
};

struct ExportOptions {
    ExchangeFormat format = ExchangeFormat::GeoJson;
    int zone = 0;            // 11..13: plane coordinates; 0: JGD2011 degrees
    bool curves = false;     // lines along their drawn smooth curve
    TextEncoding encoding = TextEncoding::Utf8Bom;  // csv
    // The team database: the survey name written in every row; the rows of
    // that survey are replaced. Empty: each source's name.
    std::string survey;
};

struct ExchangeResult {
    Status status;                   // when it failed: why nothing was written / read
    std::vector<std::string> notes;  // what was left out or changed on the way

    bool Ok() const { return status.Ok(); }
    const std::string& Reason() const { return status.Reason(); }
};

// Writes the placed lines, points and texts of the sources to `out` (a file
// name; the team database: a "PG:" connection string). Nothing is written
// unless everything can be: a failed export leaves no output behind and any
// file it would replace as it was.
ExchangeResult ExportSurveys(const std::vector<ExportSource>& sources, const std::string& out,
                             const ExportOptions& options);

// The Shapefile's field name (at most 10 bytes of CP932) for each wanted
// name, in order: a name is cut at the last whole character that fits; a name
// that then repeats an earlier one (ASCII case not counting) ends in "_2",
// "_3", ... instead, cut further to fit.
std::vector<std::string> ShapefileFieldNames(const std::vector<std::string>& names);

// ---- import -------------------------------------------------------------

enum class RecordKind { Point, Line, Text };

// One record read from a file, before it is fitted to the survey data.
struct ImportedRecord {
    RecordKind kind = RecordKind::Point;
    std::string where;        // "file.gpx: waypoint 12", "file.csv:812"
    std::string description;  // a point's or line's description, a text's text
    std::int16_t colorIndex = 0;
    std::vector<Degrees> vertices;  // JGD2011 degrees
    // Named values that go into the point's items under those labels.
    std::vector<std::pair<std::string, std::string>> fields;
};

struct ImportOptions {
    int zone = 0;  // plane coordinates in the file (csv X/Y, sima)
    // csv: the columns by name or 1-based number, "x,y" or "lon,lat",
    // optionally followed by the description column ("x,y,name").
    std::string columns;
    std::string survey;  // the team database: which survey
    std::uint64_t maxFileBytes = 512ull << 20;  // bounded reading
};

struct ReadRecords {
    ExchangeResult result;
    std::vector<ImportedRecord> records;
};

// Reads the records of one file (or the team database).
ReadRecords ReadExchangeFile(const std::string& path, const ImportOptions& options);

// The largest number of relay points an imported line keeps: a longer track
// is thinned, keeping its shape, to this many (the drawn curve's sample
// count stays within 16 bits).
inline constexpr int kMaxImportRelayPoints = 1559;

// The vertices kept when a polyline of more than `keep` vertices is thinned:
// the ends always, then again and again the vertex farthest from the
// simplified line (Douglas and Peucker's rule, most distant first) until
// `keep` are taken. Indexes in order.
std::vector<std::size_t> ThinPolyline(const std::vector<Degrees>& vertices, std::size_t keep);

struct FitResult {
    Status status;                     // when it failed: why nothing was added
    std::vector<std::string> notes;    // thinned lines, changed texts, skipped records
    std::vector<std::string> leftOut;  // records that did not fit, with why
    int linesAdded = 0, pointsAdded = 0, textsAdded = 0;
    bool pointsWereBlank = false;  // the points added replaced the one blank point

    bool Ok() const { return status.Ok(); }
    const std::string& Reason() const { return status.Reason(); }
};

// Adds the records to `data`: all or nothing. When any record does not fit
// (the counts of 32,767, text CP932 cannot hold, a place off the map, items
// with no free item for their label), nothing is added and the error says
// what did not fit, unless `takeWhatFits`, which adds the records that fit
// in order and lists the others. Item labels may be set for new labels.
FitResult FitRecords(SurveyData& data, const std::vector<ImportedRecord>& records, bool takeWhatFits);
// The contour flags after a fit (RecordCursor::contourUse): points added
// are used; when they replaced the blank point, the flags start afresh.
void ContourUseAfterFit(const FitResult& fit, const SurveyData& data, std::vector<bool>& contourUse);

// The smallest square of whole meshes around every placed object (one mesh
// when nothing is placed): the range a project file written by import keeps.
ViewRange ViewAround(const SurveyData& data);

}  // namespace tundrix
