#pragma once
// What the windows must do after a command of the application layer. The
// commands change the state; the windows read an outcome and apply it to
// their widgets, so no rule of the program lives only in a window.

#include <optional>
#include <string>

namespace tundrix {

struct Outcome {
    bool beep = false;              // the command was refused (nothing changed)
    bool redraw = false;            // the map must be drawn again (RedrawMap)
    bool refreshPointList = false;  // the point list shows the points again
    bool showRecord = false;        // the entry rows show the current record again
    bool clearMarkers = false;      // the temporary map markers go (before the redraw)
    bool markCurrentRecord = false; // the current record's marker is drawn again (after the redraw)
    std::optional<std::string> caption;  // a new caption for the main window

    Outcome& operator|=(const Outcome& o) {
        beep = beep || o.beep;
        redraw = redraw || o.redraw;
        refreshPointList = refreshPointList || o.refreshPointList;
        showRecord = showRecord || o.showRecord;
        clearMarkers = clearMarkers || o.clearMarkers;
        markCurrentRecord = markCurrentRecord || o.markCurrentRecord;
        if (o.caption) caption = o.caption;
        return *this;
    }
};

inline Outcome Refused() {
    Outcome o;
    o.beep = true;
    return o;
}

}  // namespace tundrix
