/*
 * Shared helpers for the exchange readers and writers: GDAL start-up and its error text, a
 * temporary folder that deletes itself, bounded whole-file reading, and small text and number
 * helpers. StartGdal has to run before any GDAL call. GdalError then takes the message GDAL left
 * behind and clears it. TempFolder's path stays empty when no folder could be made.
 * OutTable::Count counts the export table's records of one kind.
 */
#include <gdal.h>
#include <cpl_conv.h>
#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "exchange/exchange.h"
#include "exchange/exchange_internal.h"

namespace tundrix {

namespace exchange_detail {

// Registers GDAL's drivers exactly once per process, even when several threads arrive at the same
// time (std::call_once).
void StartGdal() {
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        // Errors come back through CPLGetLastErrorMsg, never on standard error.
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
}

// Clearing the message means a later failure cannot report this one; an empty message gives
// `fallback` instead.
std::string GdalError(const std::string& fallback) {
    const char* msg = CPLGetLastErrorMsg();
    std::string s = msg ? msg : "";
    CPLErrorReset();
    return s.empty() ? fallback : s;
}

// mkdtemp rewrites the XXXXXX in place, so the pattern string becomes the folder's name; on any
// failure path_ stays empty.
TempFolder::TempFolder() {
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    std::string pattern = (base / "tundrix-exchange-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

// Deletes the folder with everything still in it; errors are ignored.
TempFolder::~TempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return Failure{std::filesystem::exists(path, ec) ? "not a regular file" : "no such file"};
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return Failure{"cannot read the file"};
    // The size is checked before anything is allocated; the message gives maxBytes in whole MB,
    // rounded down, e.g. 512 << 20 reads "512 MB".
    if (size > maxBytes) return Failure{"the file is larger than " + std::to_string(maxBytes >> 20) + " MB"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{"cannot open the file"};
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    // A short read, for example when the file shrank after its size was taken, fails instead of
    // returning trailing zero bytes.
    if (static_cast<std::uint64_t>(in.gcount()) != size) return Failure{"cannot read the whole file"};
    return bytes;
}

std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Fixed decimals, then trailing zeros dropped: 2.5 with 3 decimals gives "2.500" and then "2.5";
// -0.0004 gives "-0.000", then "-0", then "0".
std::string DecimalText(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

std::optional<double> ParseNumber(std::string_view text) {
    const std::string t = Trim(text);
    if (t.empty() || t.size() > 64) return std::nullopt;
    // Only digits, signs, dots and e/E pass, so "inf", "nan" and hex spellings are refused before
    // strtod sees them; the whole text must be used and must be in range.
    for (char c : t)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

int OutTable::Count(RecordKind kind) const {
    int n = 0;
    for (const auto& r : records) n += r.kind == kind ? 1 : 0;
    return n;
}

}  // namespace exchange_detail
}  // namespace tundrix
