#pragma once
// The editor: the four edit modes, the mouse work on the map and the commands
// of the data entry window, as functions on AppState. Each changes the state
// (records, buffers, edit session, map markers, canvas selection) and returns
// what the windows must do (Outcome): show parts of the entry window, switch
// "入力決定" on or off, move the focus, repaint the markers, redraw, beep.
//
// Positions on the map surface are in its side x side units, y down
// (MapCanvas); positions in the view are normalised units from the view's
// lower-left corner.

#include <array>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/outcome.h"

namespace tundrix {

// ------------------------------------------------------------ modes

// What the windows show for a mode besides its record.
struct ModeControls {
    const char* caption;        // frmCmd's caption
    const char* firstRowLabel;  // lblPoint(0): "始点" or "位置"
    bool endRowVisible;         // lblPoint(9..17), txtPoint(6..11)
    bool itemsEditable;         // txtPLabel, txtPData: unlocked and enabled
    bool descriptionEditable;   // txtPointName (emptied when not)
    bool zoomButtonsVisible;    // cmdAllMap, cmdZoomUp, cmdZoomDown
    bool dataButtonsVisible;    // cmdDataNew, cmdDataDel, cmdDataIns
};
ModeControls ControlsForMode(EditMode mode);

// Switches the edit mode: marks, controls, markers cleared, the mode's
// current record loaded into its buffer and shown. Choosing the mode that is
// already on changes nothing (markers and buffers survive).
Outcome SetMode(AppState& state, EditMode mode);

// Ends the area box and the line being placed and hides every map marker.
Outcome ClearMarkers(AppState& state);

// The show operations fill the data entry window with a record of the
// current kind (and end with "入力決定" off). ShowArea shows the view's
// corners.
Outcome ShowArea(const AppState& state);
Outcome ShowArea(const ViewRange& view);
Outcome ShowLine(AppState& state, const SurveyLine& line);
Outcome ShowPoint(AppState& state, const SurveyPoint& point);
Outcome ShowText(AppState& state, const SurveyText& text);
// The show operation of the current mode with its edit buffer.
Outcome ShowCurrentRecord(AppState& state);
// The swatch of colour `index` gets the border, the others none.
Outcome MarkColor(int index);
// Marks the stored current record of the current mode again (after the view
// changed and the map was redrawn); hides its marker when it is not placed.
Outcome MarkCurrentRecord(AppState& state);

// ------------------------------------------------------------ the map

// Every pointer move over the map (also outside it while a button is held):
// the read-out, the rubber line's end, the area square.
Outcome PointerMoved(AppState& state, double sx, double sy);

enum class PointerButton { Left, Right, Other };
// A button released over the map; acts at the position of the last move.
Outcome PointerReleased(AppState& state, PointerButton button);

// The area square from the anchor (selX1, selY1) towards the pointer
// (cursorX, cursorY): the larger distance, at least 100, cut so that it stays
// inside the view. Sets selSide, selDirX, selDirY.
void ComputeAreaSquare(MapCanvas& canvas, std::int32_t span);
// Where shpAreaBox stands for the canvas's square (surface units).
AreaBoxShape PlaceAreaBox(const MapCanvas& canvas);
// Sets all five fields of `position` to the pointer's place; a pointer
// outside the view gives the mesh that holds that place.
void PlaceAtPointer(MapPosition& position, const ViewRange& view, const MapCanvas& canvas);

// ------------------------------------------------------------ the data entry window

// The texts of the entry window that confirm reads.
struct EntryTexts {
    std::array<std::string, 12> coordinates;  // txtPoint(0)..(11)
    std::string description;                  // txtPointName
    std::array<std::string, kItemCount> items;  // txtPData(0)..(9)
};

// A click into a coordinate box: typed positions from now on, "入力決定" on.
Outcome CoordinateBoxClicked(AppState& state);
// Box `box` (0..11) now holds `length` characters: while positions are
// typed, a full box hands the focus on.
Outcome CoordinateTyped(const AppState& state, int box, int length);

enum class ItemKey { Up, Down, Enter };
// Up, Down and Enter in item row `row` (0..9) move to the previous or next row
// of the same column, round from the first to the tenth and back.
int ItemRowAfterKey(int row, ItemKey key);

Outcome DescriptionChanged(const AppState& state);
Outcome ItemValueChanged(const AppState& state);
// Label `index` (0..9) now reads `text`.
Outcome ItemLabelChanged(AppState& state, int index, const std::string& text);
// chkLabel(bit) was checked or unchecked; shows at the next redraw.
Outcome LabelCheckChanged(AppState& state, int bit, bool checked);
// A click on swatch `index` (0..6).
Outcome ColorClicked(AppState& state, int index);

// The user moved the page bar to `value` (click, large step, end of a drag).
Outcome PageChanged(AppState& state, int value);
// The thumb is being dragged over `value`.
Outcome PageDragged(AppState& state, int value);
// The thumb was taken for a drag (Area mode has no pages to drag through).
Outcome PageDragStarted(const AppState& state);

// "データ追加", "データ挿入", "データ削除", "入力決定", "データ表示".
Outcome AddRecordCommand(AppState& state);
Outcome InsertRecordCommand(AppState& state);
Outcome DeleteRecordCommand(AppState& state);
Outcome ConfirmCommand(AppState& state, const EntryTexts& entry);
Outcome RedrawCommand();

// Which box of the entry window a text is typed into.
enum class EntryBox { Coordinate, Description, ItemLabel, ItemValue };
// Whether a typed change from `before` to `after` is refused: the characters
// it adds hold one that Shift-JIS cannot keep, a control character, or a
// comma where the data files would split the field there (everywhere but a
// free text, which ends its line). Characters already there are not judged.
bool RefusesTyping(EditMode mode, EntryBox box, std::string_view before, std::string_view after);

}  // namespace tundrix
