#include "coords/plane.h"

#include <proj.h>

#include <cmath>
#include <cstdio>

#include "base/rounding.h"

namespace tundrix {

int NearestPlaneZone(double longitudeDegrees) {
    // Half-way between two meridians the western zone is taken, so the rule
    // is the same from either side.
    if (longitudeDegrees <= 141.25) return 11;
    if (longitudeDegrees <= 143.25) return 12;
    return 13;
}

std::string PlaneZoneName(int zone) {
    switch (zone) {
        case 11: return "XI";
        case 12: return "XII";
        case 13: return "XIII";
        default: return std::to_string(zone);
    }
}

GeoPoint GeoPointOf(Degrees d) {
    return {static_cast<std::int32_t>(RoundEven(d.longitude * 36000.0)),
            static_cast<std::int32_t>(RoundEven(d.latitude * 36000.0))};
}

struct PlaneProjection::Proj {
    PJ_CONTEXT* context = nullptr;
    std::array<PJ*, kPlaneZoneCount> zones{};

    ~Proj() {
        for (PJ* p : zones)
            if (p) proj_destroy(p);
        if (context) proj_context_destroy(context);
    }
};

PlaneProjection::PlaneProjection() : proj_(std::make_unique<Proj>()) {
    proj_->context = proj_context_create();
    if (!proj_->context) {
        problem_ = "PROJ could not be started";
        return;
    }
    // PROJ's own log goes nowhere: a failure is said once, through Problem().
    proj_log_level(proj_->context, PJ_LOG_NONE);
    for (int zone = kFirstPlaneZone; zone <= kLastPlaneZone; ++zone) {
        const std::string target = "EPSG:" + std::to_string(PlaneZoneEpsg(zone));
        // EPSG:6668 takes latitude first and the zones give northing (X)
        // first: the axis order of the definitions is the surveyors' order,
        // so nothing is swapped.
        PJ* p = proj_create_crs_to_crs(proj_->context, "EPSG:6668", target.c_str(), nullptr);
        if (!p) {
            const int err = proj_context_errno(proj_->context);
            problem_ = "PROJ cannot convert EPSG:6668 to " + target + " (" +
                       std::string(err ? proj_context_errno_string(proj_->context, err) : "no database") +
                       "): is proj-data installed?";
            return;
        }
        proj_->zones[static_cast<std::size_t>(zone - kFirstPlaneZone)] = p;
    }
}

PlaneProjection::~PlaneProjection() = default;

bool PlaneProjection::Ready() const { return problem_.empty(); }

std::optional<PlanePoint> PlaneProjection::ToPlane(int zone, Degrees g) const {
    if (!IsPlaneZone(zone) || !Ready()) return std::nullopt;
    if (!std::isfinite(g.longitude) || !std::isfinite(g.latitude)) return std::nullopt;
    PJ* p = proj_->zones[static_cast<std::size_t>(zone - kFirstPlaneZone)];
    const PJ_COORD out = proj_trans(p, PJ_FWD, proj_coord(g.latitude, g.longitude, 0, 0));
    if (!std::isfinite(out.v[0]) || !std::isfinite(out.v[1])) return std::nullopt;
    return PlanePoint{out.v[0], out.v[1]};
}

std::optional<Degrees> PlaneProjection::ToGeographic(int zone, PlanePoint plane) const {
    if (!IsPlaneZone(zone) || !Ready()) return std::nullopt;
    if (!std::isfinite(plane.x) || !std::isfinite(plane.y)) return std::nullopt;
    PJ* p = proj_->zones[static_cast<std::size_t>(zone - kFirstPlaneZone)];
    const PJ_COORD out = proj_trans(p, PJ_INV, proj_coord(plane.x, plane.y, 0, 0));
    if (!std::isfinite(out.v[0]) || !std::isfinite(out.v[1])) return std::nullopt;
    // Far outside its zone the inverse gives a place that does not map back:
    // such X/Y name no place.
    const PJ_COORD back = proj_trans(p, PJ_FWD, out);
    if (!(std::abs(back.v[0] - plane.x) < 0.01 && std::abs(back.v[1] - plane.y) < 0.01)) return std::nullopt;
    return Degrees{out.v[1], out.v[0]};
}

std::string FormatPlaneXY(PlanePoint p) {
    char text[96];
    std::snprintf(text, sizeof text, "X=%.3f Y=%.3f", p.x, p.y);
    return text;
}

}  // namespace tundrix
