#pragma once
// What the windows must do after a command of the application layer. The
// commands change the state; the windows read an outcome and apply it to
// their widgets, so no rule of the program lives only in a window.

#include <array>
#include <optional>
#include <string>

#include "survey/survey_data.h"

namespace tundrix {

// The page bar of the data entry window and its label ("2/5").
struct PageShown {
    int maximum = 1;
    int value = 1;
    std::string label;
    friend bool operator==(const PageShown&, const PageShown&) = default;
};

// What the data entry window shows anew; a part left empty stays as it is.
struct EntryFill {
    std::optional<std::array<std::string, 6>> startRow;  // txtPoint(0)..(5)
    std::optional<std::array<std::string, 6>> endRow;    // txtPoint(6)..(11)
    std::optional<int> colorMark;                        // the swatch with the border
    std::optional<std::string> description;              // txtPointName
    std::optional<PageShown> page;                       // hsbPData and lblPage
    std::optional<std::array<std::string, kItemCount>> items;  // txtPData(0)..(9)

    // The parts of `later` replace those of this fill.
    void Merge(const EntryFill& later) {
        if (later.startRow) startRow = later.startRow;
        if (later.endRow) endRow = later.endRow;
        if (later.colorMark) colorMark = later.colorMark;
        if (later.description) description = later.description;
        if (later.page) page = later.page;
        if (later.items) items = later.items;
    }
};

// Where the keyboard focus goes; the box that gets it has its text selected.
enum class FocusTarget { ZoomInButton, ConfirmButton, CoordinateBox, ItemLabelBox, ItemValueBox };
struct FocusMove {
    FocusTarget target = FocusTarget::ConfirmButton;
    int index = 0;  // the box's index for the boxes
    friend bool operator==(const FocusMove&, const FocusMove&) = default;
};

struct Outcome {
    bool beep = false;              // the command was refused (nothing changed)
    bool redraw = false;            // the map must be drawn again (RedrawMap)
    bool repaintMap = false;        // the picture is drawn again as the state is (RepaintMap), no redraw
    bool refreshPointList = false;  // the point list shows the points again
    std::optional<std::string> caption;  // a new caption for the main window

    // Editing.
    std::optional<EditMode> modeChanged;   // the windows show this mode's marks and controls
    EntryFill entry;                       // what the data entry window shows anew
    std::optional<bool> confirmEnabled;    // "入力決定" on or off
    std::optional<FocusMove> focus;
    bool markersChanged = false;           // the map markers (AppState::session.markers) changed
    std::optional<std::string> cursorText; // the pointer read-out lblCurPrint
    std::optional<std::string> cursorPlaneText; // the pointer's plane X/Y (lblPlaneCursor)
    bool refreshListLabels = false;        // the point list rewrites its row headers
    bool contourDialogChanged = false;     // the contour dialog shows its item list and grid anew
    bool showLabels = false;               // the entry window shows the item labels and label mask anew
    std::optional<std::string> notice;     // why a typed entry was refused, one short line (lblNotice)

    // Later parts win where both say something.
    Outcome& operator|=(const Outcome& o) {
        beep = beep || o.beep;
        redraw = redraw || o.redraw;
        repaintMap = repaintMap || o.repaintMap;
        refreshPointList = refreshPointList || o.refreshPointList;
        if (o.caption) caption = o.caption;
        if (o.modeChanged) modeChanged = o.modeChanged;
        entry.Merge(o.entry);
        if (o.confirmEnabled) confirmEnabled = o.confirmEnabled;
        if (o.focus) focus = o.focus;
        markersChanged = markersChanged || o.markersChanged;
        if (o.cursorText) cursorText = o.cursorText;
        if (o.cursorPlaneText) cursorPlaneText = o.cursorPlaneText;
        refreshListLabels = refreshListLabels || o.refreshListLabels;
        contourDialogChanged = contourDialogChanged || o.contourDialogChanged;
        showLabels = showLabels || o.showLabels;
        if (o.notice) notice = o.notice;
        return *this;
    }
};

inline Outcome Refused() {
    Outcome o;
    o.beep = true;
    return o;
}

}  // namespace tundrix
