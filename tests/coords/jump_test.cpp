/*
 * Checks that ParseJump turns each of its three kinds of input (mesh codes, latitude/longitude
 * text, and plane X/Y of a zone) into a JumpTarget at a known place. It also checks that bad input
 * comes back as a JumpRefusal whose reason holds a given fragment. Places are GeoPoints in tenths
 * of an arc-second, longitude first. A default PlaneProjection is built in each test and handed to
 * every parse, and PlaceSquare is checked on its own for the size of the square it draws round a
 * place.
 */
#include "coords/jump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tundrix {
namespace {

TEST(Jump, EachFormGivesItsPlace) {
    const PlaneProjection projection;
    // Every position and plane case lands on one place: 141°20′0″ E is 141 × 36000 + 20 × 600 =
    // 5088000, and 43°3′5.2″ N is 43 × 36000 + 3 × 600 + 52 = 1549852. The mesh code 644142 marks
    // the centre of its 4500 × 3000 square, half a square in from its south-west corner.
    const struct {
        const char* name;
        JumpKind kind;
        const char* text;
        int zone;
        GeoPoint mark;
        bool square;
    } cases[] = {
        {"a second-level code marks its centre", JumpKind::MeshCode, "644142", 0, {5076000 + 9000 + 2250, 1536000 + 12000 + 1500}, true},
        {"full-width digits", JumpKind::MeshCode, "６４４１４２", 0, {5076000 + 9000 + 2250, 1536000 + 12000 + 1500}, true},
        {"a long position text", JumpKind::Position, "北緯43度3分5.2秒東経141°20′0″", 0, {5088000, 1549852}, false},
        {"the compact form", JumpKind::Position, "430305.2,1412000.0", 0, {5088000, 1549852}, false},
        {"tenths of an arc-second", JumpKind::Position, "5088000 1549852", 0, {5088000, 1549852}, false},
        {"X/Y of zone XII", JumpKind::Plane, "-104969.003441, -74676.2524", 12, {5088000, 1549852}, false},
        {"X/Y split by blanks", JumpKind::Plane, "  -104969.003441   -74676.2524 ", 12, {5088000, 1549852}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = ParseJump(c.kind, c.text, c.zone, projection);
        ASSERT_TRUE(std::holds_alternative<JumpTarget>(r)) << std::get<JumpRefusal>(r);
        const JumpTarget& t = std::get<JumpTarget>(r);
        EXPECT_EQ(t.mark, c.mark);
        EXPECT_EQ(t.isSquare, c.square);
        // The mark must lie strictly east of the square's west edge and south of its north edge,
        // so it cannot sit on either edge.
        EXPECT_LT(t.square.west, t.mark.longitude);
        EXPECT_GT(t.square.north, t.mark.latitude);
    }
}

TEST(Jump, BadInputSaysWhichPartIsWrong) {
    const PlaneProjection projection;
    const struct {
        JumpKind kind;
        const char* text;
        int zone;
        const char* said;  // a part of the reason
    } cases[] = {
        {JumpKind::MeshCode, "", 0, "空"},
        {JumpKind::MeshCode, "644182", 0, "5 桁目"},
        {JumpKind::MeshCode, "64414", 0, "10 桁"},
        {JumpKind::MeshCode, "9999", 0, "範囲の外"},
        {JumpKind::Position, "札幌", 0, "緯度経度が読めません"},
        {JumpKind::Position, "5088000 1.5", 0, "緯度"},
        {JumpKind::Position, "x 1549852", 0, "経度"},
        {JumpKind::Plane, "-104969 -74676", 14, "系"},
        {JumpKind::Plane, "-104969", 12, "区切って"},
        {JumpKind::Plane, "abc, -74676", 12, "X (メートル)"},
        {JumpKind::Plane, "-104969, 7e", 12, "Y (メートル)"},
        {JumpKind::Plane, "9000000 0", 12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = ParseJump(c.kind, c.text, c.zone, projection);
        ASSERT_TRUE(std::holds_alternative<JumpRefusal>(r));
        // The last case's empty fragment is found in any reason, so that case only checks that the
        // text is refused.
        EXPECT_NE(std::get<JumpRefusal>(r).find(c.said), std::string::npos) << std::get<JumpRefusal>(r);
    }
}

TEST(Jump, APlaceShowsAboutTwoKilometres) {
    const GeoSquare s = PlaceSquare({5088000, 1549852});
    // 1 tenth of latitude is about 3.09 m; of longitude at 43° about 2.26 m.
    EXPECT_NEAR((s.north - s.south) * 3.0887, 2000, 5);
    // The longitude span is scaled by the cosine of the place's latitude, 1549852 / 36000 ≈
    // 43.0514°, and both spans must come within 5 m of 2000 m.
    EXPECT_NEAR((s.east - s.west) * 3.0887 * std::cos(43.0514 * 3.14159265 / 180), 2000, 5);
}

}  // namespace
}  // namespace tundrix
