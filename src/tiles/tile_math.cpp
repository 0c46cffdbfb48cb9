/*
 * Implements web Mercator arithmetic on a common scale of 256·2^z world pixels a side. It converts
 * angles to world pixels and back, picks the zoom for a view, finds the tile range a box touches
 * and lists its keys. It also gives each picture pixel's centre in world pixels, so that a picture
 * linear in latitude and longitude can be drawn from tiles. Nothing is stored between calls.
 */
#include "tiles/tile_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tundrix {
namespace {

// `ldexp` scales by a power of two exactly: z=3 gives 2048.
double WorldSide(int z) { return std::ldexp(double(kTilePixels), z); }

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// Longitude -180 maps to 0 and 180 maps to the full side.
double LongitudeToWorldX(double longitude, int z) { return (longitude + 180.0) / 360.0 * WorldSide(z); }

double LatitudeToWorldY(double latitude, int z) {
    // Clamping keeps tan and log finite near the poles.
    const double lat = Radians(std::clamp(latitude, -kMercatorLatitudeLimit, kMercatorLatitudeLimit));
    const double y = std::log(std::tan(std::numbers::pi / 4.0 + lat / 2.0));
    // The equator gives y=0, so it lies at half the side: 512 at z=1.
    return (1.0 - y / std::numbers::pi) / 2.0 * WorldSide(z);
}

double WorldXToLongitude(double x, int z) { return x / WorldSide(z) * 360.0 - 180.0; }

double WorldYToLatitude(double y, int z) {
    const double n = std::numbers::pi * (1.0 - 2.0 * y / WorldSide(z));
    return std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
}

int ZoomForView(const GeoBox& box, double pixels, int minZoom, int maxZoom) {
    const double width = box.east - box.west;
    // An empty, inverted or NaN width, or a non-positive pixel count, falls back to minZoom.
    if (!(width > 0) || !(pixels > 0)) return minZoom;
    // Degrees of longitude per picture pixel, against 360 / (256 * 2^z) per tile pixel.
    const double perPixel = width / pixels;
    // The tiny offset keeps an exact power of two from rounding up a level through float noise.
    // For example, 360° over 512 pixels gives 2, whose log2 is 1, so zoom 1.
    const double z = std::ceil(std::log2(360.0 / (kTilePixels * perPixel)) - 1e-9);
    return int(std::clamp(z, double(minZoom), double(maxZoom)));
}

TileRange TilesCovering(const GeoBox& box, int z) {
    TileRange r;
    r.z = z;
    const int last = (1 << z) - 1;
    auto tile = [last](double world) { return std::clamp(int(std::floor(world / kTilePixels)), 0, last); };
    // An empty box returns the default range, where x1=-1 makes `Count()` 0.
    if (!(box.east > box.west) || !(box.north > box.south)) return r;
    r.x0 = tile(LongitudeToWorldX(box.west, z));
    // The east and south edges are open: a box ending exactly on a tile edge
    // does not reach into the next tile.
    r.x1 = std::max(r.x0, tile(std::nextafter(LongitudeToWorldX(box.east, z), -1.0)));
    // World y grows southwards, so the north edge gives the first row.
    r.y0 = tile(LatitudeToWorldY(box.north, z));
    r.y1 = std::max(r.y0, tile(std::nextafter(LatitudeToWorldY(box.south, z), -1.0)));
    return r;
}

std::vector<TileKey> TilesOf(const TileRange& range) {
    std::vector<TileKey> keys;
    if (range.Count() <= 0) return keys;
    keys.reserve(std::size_t(range.Count()));
    for (int y = range.y0; y <= range.y1; ++y)
        for (int x = range.x0; x <= range.x1; ++x) keys.push_back({range.z, x, y});
    return keys;
}

std::vector<double> WorldColumnsOfPicture(const GeoBox& box, int columns, int z) {
    std::vector<double> out(std::size_t(std::max(columns, 0)));
    const double x0 = LongitudeToWorldX(box.west, z);
    const double x1 = LongitudeToWorldX(box.east, z);
    // Pixel i's centre is at (i+0.5)/columns of the span. A straight interpolation is exact here
    // because world x is linear in longitude.
    for (int i = 0; i < columns; ++i) out[std::size_t(i)] = x0 + (x1 - x0) * (i + 0.5) / columns;
    return out;
}

std::vector<double> WorldRowsOfPicture(const GeoBox& box, int rows, int z) {
    std::vector<double> out(std::size_t(std::max(rows, 0)));
    for (int i = 0; i < rows; ++i) {
        // Latitude is interpolated linearly per row, then projected on its own, because world y is
        // not linear in latitude.
        const double latitude = box.north - (box.north - box.south) * (i + 0.5) / rows;
        out[std::size_t(i)] = LatitudeToWorldY(latitude, z);
    }
    return out;
}

}  // namespace tundrix
