#pragma once
// The temporary markers over the map picture, as data: the editor moves,
// colours, shows and hides them; the map window paints them over its
// picture. Positions are in the surface's side x side units (y down) of the
// view they were placed on; they are not moved when the view changes (every
// view change hides them).

#include <array>
#include <string>

#include "overlay/overlay_draw.h"
#include "view/drawing_surface.h"

namespace tundrix {

// shpAreaBox: the area square, a red outline, dotted while it follows the
// pointer and solid once fixed.
struct AreaBoxShape {
    bool visible = false;
    bool solid = false;
    double left = 0, top = 0, side = 0;
    friend bool operator==(const AreaBoxShape&, const AreaBoxShape&) = default;
};
inline constexpr Rgb kAreaBoxColor = 0x000000FF;

// linLine: the rubber line from a line's start to the pointer.
struct RubberLine {
    bool visible = false;
    SurfacePoint from, to;
    Rgb color = kBlack;
};

// shpPoint: the point being placed, a filled rectangle centred on the click.
struct PointShape {
    bool visible = false;
    SurfacePoint centre;
    Rgb color = kBlack;
};
inline constexpr int kPointShapeWidthTwips = 91;
inline constexpr int kPointShapeHeightTwips = 81;

// shpText: the text being placed, an outline with its top-left corner at the click.
struct TextShape {
    bool visible = false;
    SurfacePoint topLeft;
    Rgb color = kBlack;
};
inline constexpr int kTextShapeWidthTwips = 495;
inline constexpr int kTextShapeHeightTwips = 255;

// lintext: the underline of the current text. The text is kept so that the
// window measures it with the picture's font.
struct TextUnderlineMark {
    bool visible = false;
    SurfacePoint at;  // the text's top-left corner
    std::string text;
};

// The place a jump went to: a red outline of the square it shows (a mesh
// square) or a cross at the place, until the next click or view change.
struct JumpMark {
    bool visible = false;
    bool square = false;
    double left = 0, top = 0, right = 0, bottom = 0;  // the square (or the place twice)
};
inline constexpr Rgb kJumpMarkColor = 0x000000FF;

struct MapMarkers {
    AreaBoxShape shpAreaBox;
    RubberLine linLine;
    PointShape shpPoint;
    TextShape shpText;
    // pCursol1 and pCursol3 vertical, pCursol2 and pCursol4 horizontal; drawn
    // in an inverting pen so that they show on any background.
    std::array<MarkerStroke, 4> pCursol{};
    TextUnderlineMark lintext;
    JumpMark jump;
};

// The underline stroke of lintext for a text textWidth x textHeight units.
inline MarkerStroke UnderlineStroke(const TextUnderlineMark& mark, double textWidth, double textHeight) {
    MarkerStroke s = UnderlineAt(mark.at, textWidth, textHeight);
    s.visible = mark.visible;
    return s;
}

}  // namespace tundrix
