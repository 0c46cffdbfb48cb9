#pragma once
// Web map tiles (the XYZ scheme: web Mercator, 256-pixel tiles, tile (0, 0)
// at the north-west, 2^z tiles a side at zoom z) and how they meet the map's
// frame, which is linear in latitude and in longitude. Angles are degrees;
// "world pixels" are pixels of the whole world at a zoom level
// (256 * 2^z a side), measured from the north-west corner.

#include <cstdint>
#include <functional>
#include <vector>

namespace tundrix {

inline constexpr int kTilePixels = 256;
// Web Mercator stops short of the poles, where the tiles do.
inline constexpr double kMercatorLatitudeLimit = 85.0511287798066;
inline constexpr int kMaxTileZoom = 22;

struct TileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const TileKey&, const TileKey&) = default;
    friend auto operator<=>(const TileKey&, const TileKey&) = default;
};

struct TileKeyHash {
    std::size_t operator()(const TileKey& k) const {
        return std::hash<std::uint64_t>()((std::uint64_t(std::uint32_t(k.z)) << 58) ^
                                          (std::uint64_t(std::uint32_t(k.x)) << 29) ^ std::uint32_t(k.y));
    }
};

// World pixel column of a longitude, and row of a latitude (clamped to the
// Mercator limit), at zoom z; and back.
double LongitudeToWorldX(double longitude, int z);
double LatitudeToWorldY(double latitude, int z);
double WorldXToLongitude(double x, int z);
double WorldYToLatitude(double y, int z);

// A latitude/longitude box in degrees, south < north, west < east.
struct GeoBox {
    double west = 0;
    double south = 0;
    double east = 0;
    double north = 0;
};

// The zoom level whose tiles are at least as fine as the picture: `pixels`
// pixels across the box's width. The map's x is linear in longitude as web
// Mercator's is, so matching longitude per pixel matches ground resolution
// at every latitude. Clamped to minZoom..maxZoom.
int ZoomForView(const GeoBox& box, double pixels, int minZoom = 0, int maxZoom = 18);

// The tiles at zoom z that the box touches, inclusive, clipped to the world.
struct TileRange {
    int z = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    std::int64_t Count() const {
        return x1 < x0 || y1 < y0 ? 0 : std::int64_t(x1 - x0 + 1) * std::int64_t(y1 - y0 + 1);
    }
};
TileRange TilesCovering(const GeoBox& box, int z);
// Every tile of the range, rows from the north, west to east in a row.
std::vector<TileKey> TilesOf(const TileRange& range);

// Reprojection of a picture of the box, `columns` x `rows` pixels, north up
// and linear in both angles (the map's frame): the world pixel of each
// picture pixel's centre at zoom z. Columns are linear in world x; rows are
// not, and each row gets its own exact world row.
std::vector<double> WorldColumnsOfPicture(const GeoBox& box, int columns, int z);
std::vector<double> WorldRowsOfPicture(const GeoBox& box, int rows, int z);

}  // namespace tundrix
