#pragma once
// Map coordinates: geographic points in tenths of an arc-second, JIS X 0410
// second-level mesh codes with normalised offsets, view coordinates, and the
// text forms in which positions are shown, typed and stored.
//
// Units: a GeoPoint holds tenths of an arc-second (36000 per degree). A
// normalised offset runs 0..9999 across one second-level mesh (one X unit is
// 0.45 tenth-seconds of longitude, one Y unit 0.3 tenth-seconds of latitude).
// View coordinates are normalised units from the view's lower-left corner.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tundrix {


struct GeoPoint {
    std::int32_t longitude = 0;
    std::int32_t latitude = 0;
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

// A mesh code with normalised offsets inside it.
struct MeshPoint {
    std::string code;
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const MeshPoint&, const MeshPoint&) = default;
};

struct ViewPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ViewPoint&, const ViewPoint&) = default;
};

// Codes held in records are fixed 6-character fields: a shorter text is padded
// with blanks on the right, a longer one cut to 6.
std::string FixedCode(std::string_view code);

// Global mesh indices: R = pp * 8 + q, C = uu * 8 + v.
std::int32_t MeshRowIndex(std::string_view code);
std::int32_t MeshColumnIndex(std::string_view code);
// The code of mesh (C, R), joined from decimals without padding
// (C = 313, R = 496 give "623901").
std::string MeshCodeOf(std::int32_t column, std::int32_t row);
// The code of the mesh holding the point dx, dy normalised units from the
// south-west corner of `code` (floor division: -1..-10000 step one mesh back).
std::string ShiftMeshCode(std::string_view code, std::int64_t dx, std::int64_t dy);
// The in-mesh offset that goes with ShiftMeshCode: d mod 10000 in 0..9999.
std::int16_t WrapOffset(std::int64_t d);

GeoPoint MeshToGeo(std::string_view code, std::int32_t x, std::int32_t y);
// Nothing for a longitude below 100 degrees or at/above 200 degrees.
std::optional<MeshPoint> GeoToMesh(GeoPoint p);

// Text forms (UTF-8). Long: 43°3′5.2″; short: 43:3:5.2.
std::string FormatGeoLong(std::int32_t v);
std::string FormatPositionLong(GeoPoint p);   // "北緯" lat "東経" lon
void AppendPositionLong(std::string& out, GeoPoint p);  // the same, appended
std::string FormatGeoShort(std::int32_t v);
std::string FormatPositionShort(GeoPoint p);  // lat, one blank, lon

// The six entry boxes of one row: latitude degrees, minutes, seconds with one
// decimal, then the same for longitude. No zero padding.
std::array<std::string, 6> SplitGeoForEntry(GeoPoint p);
// (0, 0) when any box does not hold a number.
GeoPoint JoinGeoFromEntry(const std::array<std::string, 6>& boxes);

// Reads the long form (北緯..東経.., unit signs or kanji, mixed) or the
// 18-character compact form (DDMMSS.T?DDDMMSS.T). Returns (0, 0) when the text
// is in neither form or lacks a unit mark, and nothing when a part that is
// present is not a number (the file readers treat that as a read error).
std::optional<GeoPoint> ParsePositionText(std::string_view text);

// The marks of the long form, as some encoding writes them.
struct LongFormMarks {
    std::string_view north, east, degrees, minutes, seconds;
};
inline constexpr LongFormMarks kUtf8LongFormMarks{"北緯", "東経", "°", "′", "″"};
// The long form as the files write it ("北緯D°M′S.T″東経D°M′S.T″", plain
// digits, the seconds with or without a fraction) at the start of `text`,
// in the encoding of `marks`: its position, the same as ParsePositionText
// gives for that form, and in `length` how many bytes it takes. Nothing for
// any other text, and for a form whose numbers need the decimal reader or
// do not fit (ParsePositionText decides those).
std::optional<GeoPoint> ReadWrittenLongForm(std::string_view text, const LongFormMarks& marks, std::size_t& length);

}  // namespace tundrix
