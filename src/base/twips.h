#pragma once
// Window positions and sizes are given in twips: 15 to a pixel at the
// logical 96 DPI the windows are laid out for.

namespace tundrix {

inline constexpr int kTwipsPerPixel = 15;
inline constexpr int TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }
inline constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// Left and top of a window, in twips.
struct WindowPosition {
    int left = 0;
    int top = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

}  // namespace tundrix
