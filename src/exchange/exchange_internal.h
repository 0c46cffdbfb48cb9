#pragma once
// Shared by the exchange files: GDAL's start, the temporary folder, text
// helpers and the record table an export writes.

#include <filesystem>
#include <string>
#include <vector>

#include "exchange/exchange.h"

namespace tundrix::exchange_detail {

// Registers GDAL's drivers once; quiet (errors come back as results).
void StartGdal();
// GDAL's last error message, or `fallback` when it said nothing.
std::string GdalError(const std::string& fallback);

// A fresh private folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    bool Ok() const { return !path_.empty(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Reads a whole file of at most maxBytes.
Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes);

std::string Trim(std::string_view s);
std::string LowerAscii(std::string s);
// A decimal number with at most `decimals` places, trailing zeros dropped.
std::string DecimalText(double value, int decimals);
// A whole decimal number of the text (blanks around allowed), or nothing.
std::optional<double> ParseNumber(std::string_view text);

// One object of the export, its coordinates already in the output's system.
struct OutRecord {
    RecordKind kind = RecordKind::Point;
    std::string source;
    std::string text;  // description, or a text's text
    int colorIndex = 0;
    int relayCount = 0;
    std::vector<std::pair<std::string, std::string>> items;  // item name, value (points)
    std::vector<std::pair<double, double>> xy;  // x east/longitude, y north/latitude
};

struct OutTable {
    std::vector<OutRecord> records;
    std::vector<std::string> itemNames;  // every item name in order of first use
    int Count(RecordKind kind) const;
};

const char* KindName(RecordKind kind);   // "point", "line", "text"
const char* LayerName(RecordKind kind);  // "points", "lines", "texts"
inline constexpr RecordKind kKinds[] = {RecordKind::Point, RecordKind::Line, RecordKind::Text};

// The records of every source in the output's coordinates; it fails when a
// place has no plane coordinates in the zone.
Status BuildTable(const std::vector<ExportSource>& sources, const ExportOptions& options, OutTable& table);

// The table written by GDAL's driver of the format into a private temporary
// folder, then put in place all at once (exchange_gdal_export.cpp).
ExchangeResult ExportWithGdal(const OutTable& table, const std::string& out, const ExportOptions& options);
// The table into the team database (exchange_postgis_export.cpp).
ExchangeResult ExportPostGis(const OutTable& table, const std::string& connection, const std::string& survey);

}  // namespace tundrix::exchange_detail
