#pragma once
// The displayed square as the area file and a project's area section keep
// it: the two corners as mesh codes with offsets inside them, and the side.
// The view (view/view_range.h) adds what is worked out from it for drawing.

#include <cstdint>
#include <string>

#include "geo/coordinates.h"

namespace tundrix {

struct SavedRange {
    std::string lowerLeftCode = FixedCode("");
    std::int16_t lowerLeftX = 0;
    std::int16_t lowerLeftY = 0;
    std::string upperRightCode = FixedCode("");
    std::int16_t upperRightX = 0;
    std::int16_t upperRightY = 0;
    std::int32_t span = 0;  // side of the square; it covers offsets 0..span-1
};

}  // namespace tundrix
