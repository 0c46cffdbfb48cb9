#pragma once
// Plane rectangular coordinates (平面直角座標系) of Hokkaido's three zones,
// XI, XII and XIII, through PROJ: positions are taken as JGD2011 geographic
// (EPSG:6668); X runs north and Y east, in metres, as Japanese surveys write
// them. PROJ does the transverse Mercator; nothing here repeats its formulas.
//
// A PlaneProjection holds PROJ's context and the three prepared
// conversions, so one conversion costs only the projection itself (the
// pointer read-out converts on every move). It is not shared between threads.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "geo/coordinates.h"

namespace tundrix {

inline constexpr int kFirstPlaneZone = 11;
inline constexpr int kLastPlaneZone = 13;
inline constexpr int kPlaneZoneCount = kLastPlaneZone - kFirstPlaneZone + 1;

// Whether `zone` is one of Hokkaido's zones 11, 12, 13.
constexpr bool IsPlaneZone(int zone) { return zone >= kFirstPlaneZone && zone <= kLastPlaneZone; }
// EPSG codes of the zones: 6679, 6680, 6681.
constexpr int PlaneZoneEpsg(int zone) { return 6668 + zone; }
// The central meridian of a zone in degrees: 140°15′, 142°15′, 144°15′.
constexpr double PlaneZoneMeridian(int zone) { return 140.25 + 2.0 * (zone - kFirstPlaneZone); }
// The zone whose central meridian lies nearest `longitudeDegrees`; a place
// exactly half-way (141°15′, 143°15′) takes the western zone.
int NearestPlaneZone(double longitudeDegrees);
// The Roman numeral the surveys write: "XI", "XII", "XIII".
std::string PlaneZoneName(int zone);

// The zone setting: automatic (NearestPlaneZone) or one fixed zone.
struct ZoneChoice {
    int fixedZone = 0;  // 0: automatic, else 11..13
    int ZoneAt(double longitudeDegrees) const {
        return IsPlaneZone(fixedZone) ? fixedZone : NearestPlaneZone(longitudeDegrees);
    }
    friend bool operator==(const ZoneChoice&, const ZoneChoice&) = default;
};

struct PlanePoint {
    double x = 0;  // metres north of the zone's origin
    double y = 0;  // metres east of the zone's central meridian
};

// Decimal degrees, unrounded.
struct Degrees {
    double longitude = 0;
    double latitude = 0;
};
inline Degrees DegreesOf(GeoPoint p) { return {p.longitude / 36000.0, p.latitude / 36000.0}; }
// Rounded to the files' tenths of an arc-second (nearest, ties to even).
GeoPoint GeoPointOf(Degrees d);

class PlaneProjection {
public:
    // Prepares the three conversions; Ready() says whether PROJ found its
    // database (proj.db) and built them.
    PlaneProjection();
    ~PlaneProjection();
    PlaneProjection(const PlaneProjection&) = delete;
    PlaneProjection& operator=(const PlaneProjection&) = delete;

    bool Ready() const;
    // Why not, in one line a person reads (empty when ready).
    const std::string& Problem() const { return problem_; }

    // Nothing when the zone is not 11..13, the projection is not ready, or
    // PROJ cannot convert the place.
    std::optional<PlanePoint> ToPlane(int zone, Degrees geographic) const;
    std::optional<Degrees> ToGeographic(int zone, PlanePoint plane) const;

private:
    struct Proj;
    std::unique_ptr<Proj> proj_;
    std::string problem_;
};

// "X=-12345.678 Y=98765.432" with three decimals, as the read-outs show it.
std::string FormatPlaneXY(PlanePoint p);

}  // namespace tundrix
