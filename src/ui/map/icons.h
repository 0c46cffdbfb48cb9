#pragma once
// The pictures of the tool bar and the display-range window, drawn at start.

#include <QPixmap>

namespace tundrix {

enum class Icon {
    Open, Save, Print,
    ModeArea, ModeLine, ModePoint, ModeText,
    SizeSmall, SizeMiddle, SizeLarge,
    ArrowNorth, ArrowSouth, ArrowWest, ArrowEast,
    ZoomIn, ZoomOut,
    Program,
};

QPixmap DrawIcon(Icon icon, int size);

}  // namespace tundrix
