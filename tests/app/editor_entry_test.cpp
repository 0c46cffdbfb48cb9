// The data entry window's commands.

#include "app/editor.h"

#include <gtest/gtest.h>

#include "app/editor_fixture.h"

namespace tundrix {
namespace {

using testing::EditorTest;

// 43°2′30.0″ N 141°17′0.0″ E lies in the view; 44° N does not.
const std::array<std::string, 6> kInside = {"43", "2", "30.0", "141", "17", "0.0"};
// 43°4′0.0″ N 141°20′0.0″ E, a second place inside the view, used where a line needs an end that
// can be stored.
const std::array<std::string, 6> kInside2 = {"43", "4", "0.0", "141", "20", "0.0"};
// The view's top edge is 43°05′, so this row lies a whole minute-and-more north of it.
const std::array<std::string, 6> kOutside = {"44", "0", "0.0", "141", "17", "0.0"};
// The latitude's minutes box is empty, so the row cannot be read as a number.
const std::array<std::string, 6> kNotANumber = {"43", "", "30.0", "141", "17", "0.0"};

// ------------------------------------------------------------ confirm

using Confirm = EditorTest;

// The fixture starts with one blank record of each kind, so the clicked point goes into record 1,
// which is also the last; that is why a blank record 2 is appended and becomes the one shown.
TEST_F(Confirm, AClickedPointIsStoredAndTheLastRecordAppendsABlank) {
    SetMode(state, EditMode::Point);
    Click(2000, 3000);
    EntryTexts e;
    e.description = "湿地";
    e.items[0] = "12.5";
    // The description and item come from the entry texts; the position comes from the click, which
    // went into the edit buffer.
    Outcome o = ConfirmCommand(state, e);
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.redraw);
    // After a store the confirm button goes off until something changes again.
    EXPECT_EQ(o.confirmEnabled, false);
    const SurveyData& d = state.survey;
    const RecordCursor& cur = state.session.cursor;
    ASSERT_EQ(d.pointCount(), 2);
    EXPECT_EQ(d.points.At(1).description, "湿地");
    EXPECT_EQ(d.points.At(1).items[0], "12.5");
    EXPECT_EQ(d.points.At(1).position.normX, 2000);
    EXPECT_EQ(cur.currentPoint, 2);  // the new blank one is shown
    EXPECT_EQ(o.entry.page->label, "2/2");
    EXPECT_EQ(o.entry.description, "");
    EXPECT_FALSE(state.session.markers.shpPoint.visible);

    // Confirming an earlier record stays on it.
    PageChanged(state, 1);
    // Record 1 is now loaded into the buffer again, with the position stored by the first confirm.
    e.description = "沢";
    // With typedPosition cleared, this confirm does not go through the coordinate rows, which e
    // leaves empty; only the description changes.
    state.session.typedPosition = false;
    o = ConfirmCommand(state, e);
    // No record is appended this time, because record 1 is no longer the last of the two.
    EXPECT_EQ(d.pointCount(), 2);
    EXPECT_EQ(cur.currentPoint, 1);
    EXPECT_EQ(o.entry.page->label, "1/2");
    EXPECT_EQ(d.points.At(1).description, "沢");
}

// Each case picks a mode, a way to give the position and whether the result should be stored; a
// refusal shows as a beep with no redraw.
TEST_F(Confirm, TypedAndClickedInEveryModeInsideAndOutsideTheView) {
    struct Case {
        const char* name;
        EditMode mode;
        bool click;                        // a click at view (1000, 1000) first
        std::array<std::string, 6> start;  // typed, when not clicked
        std::array<std::string, 6> end;
        bool stored;
    };
    const Case cases[] = {
        {"point clicked", EditMode::Point, true, {}, {}, true},
        {"point typed inside", EditMode::Point, false, kInside, {}, true},
        {"point typed outside", EditMode::Point, false, kOutside, {}, false},
        {"point typed with a box that is no number", EditMode::Point, false, kNotANumber, {}, false},
        {"point neither clicked nor typed", EditMode::Point, false, {}, {}, false},
        {"text clicked", EditMode::Text, true, {}, {}, true},
        {"text typed inside", EditMode::Text, false, kInside, {}, true},
        {"text typed outside", EditMode::Text, false, kOutside, {}, false},
        {"line typed inside", EditMode::Line, false, kInside, kInside2, true},
        {"line typed with its end outside", EditMode::Line, false, kInside, kOutside, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TEST_F runs SetUp once, so it is called again to give each case a fresh state.
        SetUp();
        SetMode(state, c.mode);
        // Typed fills coordinate rows 0 to 5 with the start and rows 6 to 11 with the end.
        EntryTexts e = Typed(c.start, c.end);
        e.description = "記述";
        if (c.click) {
            Click(1000, 1000);
        } else if (!c.start[0].empty()) {
            // A typed start counts only after a coordinate box has been clicked; the "neither"
            // case skips both, so it has nothing to store.
            CoordinateBoxClicked(state);
        }
        const Outcome o = ConfirmCommand(state, e);
        // Exactly one of beep and redraw happens, and typedPosition is cleared whether or not the
        // record was stored.
        EXPECT_EQ(o.beep, !c.stored);
        EXPECT_EQ(o.redraw, c.stored);
        EXPECT_EQ(o.confirmEnabled, false);
        EXPECT_FALSE(state.session.typedPosition);
        const SurveyData& d = state.survey;
        const RecordCursor& cur = state.session.cursor;
        switch (c.mode) {
            case EditMode::Point: {
                EXPECT_EQ(isPlaced(d.points.At(1)), c.stored);
                EXPECT_EQ(d.pointCount(), c.stored ? 2 : 1);
                if (!c.click && c.stored) {
                    // 43°2′30″ N is half way up the mesh; 141°17′ E two fifteenths across.
                    EXPECT_EQ(d.points.At(1).position.meshCode, "644142");
                    // 141°17′ is 2′ into a mesh 7′30″ wide: 2 / 7.5 of 10000 is 2666.7, kept as
                    // 2667; 2′30″ of a 5′ height gives 5000.
                    EXPECT_EQ(d.points.At(1).position.normX, 2667);
                    EXPECT_EQ(d.points.At(1).position.normY, 5000);
                }
                if (!c.stored && c.start == kOutside) {
                    // The typed place stays in the buffer, not placed.
                    EXPECT_EQ(cur.editPoint.position.latitude, 44 * 36000);
                    EXPECT_TRUE(cur.editPoint.position.meshCode.empty());
                }
                break;
            }
            case EditMode::Text:
                EXPECT_EQ(isPlaced(d.texts.At(1)), c.stored);
                if (c.stored) {
                    EXPECT_EQ(d.texts.At(1).text, "記述");
                }
                break;
            case EditMode::Line:
                EXPECT_EQ(isPlaced(d.lines.At(1)), c.stored);
                if (!c.stored) {
                    EXPECT_TRUE(cur.editLine.start.meshCode.empty());  // both ends go
                    // In tenths of a second, 2′ is 2 × 600 and 30.0″ is 300: the typed start is
                    // kept, but neither end is placed.
                    EXPECT_EQ(cur.editLine.start.latitude, 43 * 36000 + 2 * 600 + 300);
                }
                break;
            // No case uses Area mode; AreaMode tests cover it.
            case EditMode::Area: break;
        }
    }
}

// One click leaves lineStep at 1 with only the start placed; confirming then refuses and drops
// back to step 0.
TEST_F(Confirm, ALineWithOnlyItsStartBeepsAndEndsTheRubberLine) {
    SetMode(state, EditMode::Line);
    Click(1000, 1000);
    const Outcome o = ConfirmCommand(state, {});
    EXPECT_TRUE(o.beep);
    EXPECT_FALSE(o.redraw);
    EXPECT_EQ(state.session.lineStep, 0);
    // The refusal ends the step but does not hide the rubber line.
    EXPECT_TRUE(state.session.markers.linLine.visible);  // left on the map until a show
    EXPECT_FALSE(isPlaced(state.survey.lines.At(1)));
}

// Two clicks place both ends and reach step 2; the stored line was the last, so a blank record 2
// follows.
TEST_F(Confirm, AClickedLineIsStoredWithItsDescription) {
    SetMode(state, EditMode::Line);
    Click(1000, 1000);
    Click(4000, 3000);
    EntryTexts e;
    e.description = "林道";
    const Outcome o = ConfirmCommand(state, e);
    EXPECT_TRUE(o.redraw);
    EXPECT_EQ(state.survey.lines.At(1).description, "林道");
    EXPECT_EQ(state.survey.lines.At(1).end.normX, 4000);
    EXPECT_EQ(state.survey.lineCount(), 2);
    EXPECT_EQ(state.session.lineStep, 0);
    EXPECT_FALSE(state.session.markers.linLine.visible);
}

// The fixture starts in Area mode, so no SetMode is needed; the corner is the view's lower-left,
// 141°15′ 43°0′.
TEST_F(Confirm, AreaModeZoomsToTheTypedSquare) {
    // From 43°0′ to 43°2′30″ N: 5000 units up, 2667 across: the larger
    // distance, kept inside the view.
    const std::array<std::string, 6> corner = {"43", "0", "0.0", "141", "15", "0.0"};
    Outcome o = ConfirmCommand(state, Typed(corner, kInside));
    EXPECT_FALSE(o.beep);
    EXPECT_TRUE(o.redraw);
    // The view's span becomes 5001; the lower-left longitude is unchanged, since the square starts
    // at the view's own corner.
    EXPECT_EQ(state.view.span, 5001);
    EXPECT_EQ(state.view.lowerLeftLongitude, kLowerLeft.longitude);
    EXPECT_EQ(state.session.areaStep, 0);
    EXPECT_FALSE(state.session.markers.shpAreaBox.visible);
    // The end row shows the square's far corner (5000, 5000 in the old view)
    // in place of the typed end.
    EXPECT_EQ(*o.entry.endRow, SplitGeoForEntry({5085000 + 2250, 1548000 + 1500}));
}

// The state is not reset between these cases; each refused confirm must leave the 10000 span as it
// was.
TEST_F(Confirm, AreaModeRefusals) {
    struct Case {
        const char* name;
        std::array<std::string, 6> start, end;
    };
    const Case cases[] = {
        {"a corner outside the view", kInside, kOutside},
        {"a box that is no number", kNotANumber, kInside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = ConfirmCommand(state, Typed(c.start, c.end));
        EXPECT_TRUE(o.beep);
        EXPECT_FALSE(o.redraw);
        EXPECT_EQ(state.view.span, 10000);
    }
    // A second under the top edge, towards the upper-right corner: the
    // square is cut to a side of 33 at the top, and "拡大" beeps; the box goes.
    const std::array<std::string, 6> nearTop = {"43", "4", "59.0", "141", "20", "0.0"};
    const std::array<std::string, 6> upperRight = {"43", "5", "0.0", "141", "22", "30.0"};
    // One second is 10 of the 3000 tenths a 5′ view holds over 10000 units, so about 33.3 units,
    // and the square's side comes out as 33.
    const Outcome o = ConfirmCommand(state, Typed(nearTop, upperRight));
    EXPECT_TRUE(o.beep);
    EXPECT_FALSE(o.redraw);
    EXPECT_EQ(state.view.span, 10000);
    // Though refused, the area box is hidden rather than left on the map.
    EXPECT_FALSE(state.session.markers.shpAreaBox.visible);
}

// ------------------------------------------------------------ add, insert, delete

class Collections : public EditorTest {
protected:
    // Points A, B, C (placed), the current one `current`.
    void ThreePoints(int current) {
        // Point mode first, so the page and buffer commands below work on points.
        SetMode(state, EditMode::Point);
        auto& raw = state.survey.points.Raw();
        // The point records are replaced by three default ones before they are filled in.
        raw.assign(3, SurveyPoint{});
        for (int i = 0; i < 3; ++i) {
            raw[static_cast<std::size_t>(i)].description = std::string(1, char('A' + i));
            // Each point is placed in mesh 644142, at x 0, 100 and 200, all at y 100.
            raw[static_cast<std::size_t>(i)].position = PositionFromGrid("644142", 100 * i, 100);
        }
        // The shown page decides where an insert or delete acts.
        PageChanged(state, current);
    }
    std::string Names() const {
        std::string s;
        // A blank description is written as "_", so inserted blank records show in the expected
        // strings.
        for (const auto& p : state.survey.points.Raw()) s += p.description.empty() ? "_" : p.description;
        return s;
    }
};

// Add always appends a blank and shows it; insert puts a blank at the current place; delete
// removes the current one. Only delete redraws, since the removed points were placed and blanks
// draw nothing.
TEST_F(Collections, AddInsertDeleteAtFirstMiddleAndLast) {
    enum Op { Add, Insert, Delete };
    struct Case {
        const char* name;
        Op op;
        int current;
        const char* after;
        int currentAfter;
        bool redraw;
    };
    const Case cases[] = {
        {"add at the first", Add, 1, "ABC_", 4, false},
        {"add at the last", Add, 3, "ABC_", 4, false},
        {"insert at the first", Insert, 1, "_ABC", 1, false},
        {"insert in the middle", Insert, 2, "A_BC", 2, false},
        {"insert at the last", Insert, 3, "AB_C", 3, false},
        {"delete the first: the former second is current", Delete, 1, "BC", 1, true},
        {"delete in the middle", Delete, 2, "AC", 2, true},
        {"delete the last: the one before is current", Delete, 3, "AB", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each case, before ThreePoints replaces the points.
        SetUp();
        ThreePoints(c.current);
        Outcome o;
        switch (c.op) {
            case Add: o = AddRecordCommand(state); break;
            case Insert: o = InsertRecordCommand(state); break;
            case Delete: o = DeleteRecordCommand(state); break;
        }
        EXPECT_FALSE(o.beep);
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(state.session.cursor.currentPoint, c.currentAfter);
        EXPECT_EQ(o.redraw, c.redraw);
        // After every command the entry window, the buffer and the stored record agree, and the
        // page label is current/count.
        const std::string shown = state.survey.points.At(c.currentAfter).description;
        EXPECT_EQ(o.entry.description, shown);
        EXPECT_EQ(state.session.cursor.editPoint.description, shown);
        EXPECT_EQ(o.entry.page->label,
                  std::to_string(c.currentAfter) + "/" + std::to_string(state.survey.pointCount()));
    }
}

// Text mode, with the fixture's single blank text record as the current one.
TEST_F(Collections, OnASingleRecord) {
    SetMode(state, EditMode::Text);
    // Deleting the only record leaves it blank; the map is redrawn only when it was placed.
    Outcome o = DeleteRecordCommand(state);
    EXPECT_FALSE(o.redraw);
    EXPECT_EQ(o.entry.page->label, "1/1");
    state.survey.texts.At(1).position = PositionFromGrid("644142", 1, 1);
    state.survey.texts.At(1).text = "A";
    o = DeleteRecordCommand(state);
    EXPECT_TRUE(o.redraw);
    EXPECT_EQ(state.survey.textCount(), 1);
    // The record count stays 1; the only record is reset to a default SurveyText rather than
    // removed.
    EXPECT_EQ(state.survey.texts.At(1), SurveyText{});
    // Inserting at record 1 of one moves it to place 2 and shows a blank 1 of 2.
    state.survey.texts.At(1).text = "A";
    o = InsertRecordCommand(state);
    EXPECT_EQ(o.entry.page->label, "1/2");
    EXPECT_EQ(o.entry.description, "");
    EXPECT_EQ(state.survey.texts.At(2).text, "A");
}

TEST_F(Collections, LineStepsAfterTheCommands) {
    SetMode(state, EditMode::Line);
    // Results are ignored here; only lineStep is checked.
    for (auto command : {InsertRecordCommand, DeleteRecordCommand}) {
        state.session.lineStep = 2;
        command(state);
        EXPECT_EQ(state.session.lineStep, 2);  // left as it is
    }
    AddRecordCommand(state);
    EXPECT_EQ(state.session.lineStep, 0);  // a new line starts from its first click
}

// Point changes flag the point list and the contour dialog only while each is open.
TEST_F(Collections, ThePointListAndContourDialogFollowPointChangesWhenOpen) {
    SetMode(state, EditMode::Point);
    // With both windows closed, no refresh is asked for.
    Outcome o = AddRecordCommand(state);
    EXPECT_FALSE(o.refreshPointList);
    EXPECT_FALSE(o.contourDialogChanged);
    state.session.pointListOpen = true;
    state.session.contourDialogOpen = true;
    // The fixture's one point, one add and this insert make three points, so the two falses come
    // back as three trues: one entry per point, all used.
    state.session.cursor.contourUse.assign(2, false);
    o = InsertRecordCommand(state);
    EXPECT_TRUE(o.refreshPointList);
    EXPECT_TRUE(o.contourDialogChanged);
    EXPECT_EQ(state.session.cursor.contourUse, std::vector<bool>(3, true));
    // Other kinds leave them alone.
    SetMode(state, EditMode::Text);
    // In Text mode a record change does not refresh the point list even while it is open.
    EXPECT_FALSE(AddRecordCommand(state).refreshPointList);
}

// The fixture starts in Area mode, where record commands, colour clicks and page drags beep; there
// is one record of each kind, three in all.
TEST_F(Collections, RefusedInAreaMode) {
    const auto count = [this] { return state.survey.lineCount() + state.survey.pointCount() + state.survey.textCount(); };
    int beeps = 0;
    // beep is a bool, so each refusal adds one to the count.
    for (auto command : {AddRecordCommand, InsertRecordCommand, DeleteRecordCommand}) beeps += command(state).beep;
    beeps += ColorClicked(state, 2).beep;
    beeps += PageDragged(state, 1).beep;
    beeps += PageDragStarted(state).beep;
    EXPECT_EQ(beeps, 6);
    EXPECT_EQ(count(), 3);
    EXPECT_FALSE(PageChanged(state, 1).beep);  // a page change by a click: nothing
}

// ------------------------------------------------------------ paging

TEST_F(Collections, PagingLiveWhileDraggingInLineAndPointModeOnlyAtTheEndInTextMode) {
    // Each mode gets three records (the fixture's one plus two adds) and starts from page 1.
    for (EditMode mode : {EditMode::Line, EditMode::Point, EditMode::Text}) {
        SetUp();
        SetMode(state, mode);
        AddRecordCommand(state);
        AddRecordCommand(state);
        PageChanged(state, 1);
        // Dragging to page 2 moves the current record at once in Line and Point mode; in Text mode
        // it stays on 1 and no page comes back.
        const Outcome dragged = PageDragged(state, 2);
        const int current = mode == EditMode::Line    ? state.session.cursor.currentLine
                            : mode == EditMode::Point ? state.session.cursor.currentPoint
                                                      : state.session.cursor.currentText;
        EXPECT_EQ(current, mode == EditMode::Text ? 1 : 2);
        EXPECT_EQ(dragged.entry.page.has_value(), mode != EditMode::Text);
        // Ending on page 3 shows 3/3 in every mode.
        const Outcome ended = PageChanged(state, 3);
        EXPECT_EQ(ended.entry.page->label, "3/3");
    }
}

TEST_F(Collections, APageChangeLosesUnconfirmedChanges) {
    ThreePoints(1);
    // The buffer is changed but not confirmed.
    state.session.cursor.editPoint.description = "changed";
    PageChanged(state, 2);
    // Paging away and back reloads the buffer from the stored record, so the change is gone.
    PageChanged(state, 1);
    EXPECT_EQ(state.session.cursor.editPoint.description, "A");
    EXPECT_EQ(state.survey.points.At(1).description, "A");
}

// ------------------------------------------------------------ the boxes

using Boxes = EditorTest;

// Typing the last character a box takes moves the focus to the next box, and the last box moves it
// to the confirm button. In Point mode that is box 5; in Line and Area modes box 5 leads on to the
// end row, box 6, and box 11 leads to the button.
TEST_F(Boxes, CoordinateBoxesHandTheFocusOnOnlyWhilePositionsAreTyped) {
    struct Case {
        EditMode mode;
        int box, length;
        std::optional<FocusMove> to;
    };
    const Case cases[] = {
        {EditMode::Point, 0, 1, std::nullopt},
        {EditMode::Point, 0, 2, FocusMove{FocusTarget::CoordinateBox, 1}},
        {EditMode::Point, 2, 3, std::nullopt},
        {EditMode::Point, 2, 4, FocusMove{FocusTarget::CoordinateBox, 3}},
        {EditMode::Point, 3, 3, FocusMove{FocusTarget::CoordinateBox, 4}},
        {EditMode::Point, 5, 4, FocusMove{FocusTarget::ConfirmButton, 0}},
        {EditMode::Line, 5, 4, FocusMove{FocusTarget::CoordinateBox, 6}},
        {EditMode::Area, 5, 4, FocusMove{FocusTarget::CoordinateBox, 6}},
        {EditMode::Line, 9, 3, FocusMove{FocusTarget::CoordinateBox, 10}},
        {EditMode::Line, 11, 4, FocusMove{FocusTarget::ConfirmButton, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "box " << c.box << " length " << c.length);
        state.session.editMode = c.mode;
        state.session.typedPosition = false;  // tabbed in
        // Before a coordinate box is clicked, typing hands the focus on nowhere.
        EXPECT_FALSE(CoordinateTyped(state, c.box, c.length).focus);
        // The click marks the position as typed and turns the confirm button on; the same typing
        // now moves the focus.
        EXPECT_EQ(CoordinateBoxClicked(state).confirmEnabled, true);
        EXPECT_EQ(CoordinateTyped(state, c.box, c.length).focus, c.to);
    }
}

TEST_F(Boxes, ItemRowsRoundUpAndDown) {
    // The ten item rows, 0 to 9, wrap at both ends; Enter moves one row down like Down.
    EXPECT_EQ(ItemRowAfterKey(0, ItemKey::Up), 9);
    EXPECT_EQ(ItemRowAfterKey(9, ItemKey::Down), 0);
    EXPECT_EQ(ItemRowAfterKey(4, ItemKey::Enter), 5);
    EXPECT_EQ(ItemRowAfterKey(4, ItemKey::Up), 3);
}

TEST_F(Boxes, TextChangesEnableConfirmOutsideAreaMode) {
    // In Area mode, the fixture's starting mode, a description change is emptied again and does
    // not enable confirm.
    EXPECT_EQ(DescriptionChanged(state).entry.description, "");  // Area: emptied again
    EXPECT_FALSE(DescriptionChanged(state).confirmEnabled);
    EXPECT_FALSE(ItemValueChanged(state).confirmEnabled);
    SetMode(state, EditMode::Text);
    EXPECT_EQ(DescriptionChanged(state).confirmEnabled, true);
    EXPECT_EQ(ItemValueChanged(state).confirmEnabled, true);
    // Outside Area mode the typed description is left alone, so no text comes back.
    EXPECT_FALSE(DescriptionChanged(state).entry.description);
}

TEST_F(Boxes, ItemLabelsAreTheLiveLabelsAndRefreshTheOpenWindows) {
    // The label is written straight into the survey; it is not held for a confirm.
    Outcome o = ItemLabelChanged(state, 2, "pH");
    EXPECT_EQ(state.survey.itemLabels[2], "pH");
    EXPECT_FALSE(o.confirmEnabled);
    EXPECT_FALSE(o.refreshListLabels);
    state.session.pointListOpen = true;
    state.session.contourDialogOpen = true;
    // One entry for the fixture's single point; the label change resets it to true.
    state.session.cursor.contourUse = {false};
    o = ItemLabelChanged(state, 2, "pH値");
    EXPECT_TRUE(o.refreshListLabels);
    EXPECT_TRUE(o.contourDialogChanged);
    EXPECT_EQ(state.session.contour.itemList[2], "pH値");
    EXPECT_EQ(state.session.cursor.contourUse, std::vector<bool>{true});
}

TEST_F(Boxes, LabelChecksSetTheMaskBitsWithoutARedraw) {
    EXPECT_FALSE(LabelCheckChanged(state, 3, true).redraw);
    // Setting bit 3 gives 0b1001, so bit 0 is already set in a fresh state.
    EXPECT_EQ(state.survey.labelMask, 0b1001u);
    LabelCheckChanged(state, 0, false);
    LabelCheckChanged(state, 10, true);
    // Bit 0 cleared and bit 10 set leave bits 10 and 3.
    EXPECT_EQ(state.survey.labelMask, 0b100'0000'1000u);
}

// The first click puts Line mode at step 1 with the rubber line showing.
TEST_F(Boxes, AColourClickRecoloursTheBufferAndTheMarkerBeingPlaced) {
    SetMode(state, EditMode::Line);
    Click(1000, 1000);
    Outcome o = ColorClicked(state, 4);
    EXPECT_EQ(state.session.cursor.editLine.colorIndex, 4);
    EXPECT_EQ(state.session.markers.linLine.color, kColorTable[4]);
    EXPECT_EQ(o.entry.colorMark, 4);
    EXPECT_EQ(o.confirmEnabled, true);
    EXPECT_EQ(state.survey.lines.At(1).colorIndex, 0);  // stored only on confirm
    // The buffer already holds colour 4, so a second click on it changes nothing and returns no
    // colour mark.
    o = ColorClicked(state, 4);  // the same colour: nothing
    EXPECT_FALSE(o.confirmEnabled);
    EXPECT_FALSE(o.entry.colorMark);
}

// RefusesTyping compares the text before and after an edit. It refuses a new character that
// Shift-JIS lacks (such as the emoji or the Hangul syllable), a new comma in any box but a free
// text's description, and a tab; a comma that was already there, a deletion and coordinate typing
// pass.
TEST(Typing, RefusedCharactersAreThoseTheFilesCannotKeep) {
    struct Case {
        const char* name;
        EditMode mode;
        EntryBox box;
        const char* before;
        const char* after;
        bool refused;
    };
    const Case cases[] = {
        {"Japanese text", EditMode::Point, EntryBox::Description, "湿", "湿地ｱ①", false},
        {"a character Shift-JIS lacks", EditMode::Point, EntryBox::Description, "湿", "湿😀", true},
        {"a Korean syllable pasted in the middle", EditMode::Point, EntryBox::ItemValue, "12", "1한2", true},
        {"a comma in a point's description", EditMode::Point, EntryBox::Description, "a", "a,", true},
        {"a comma in a line's description", EditMode::Line, EntryBox::Description, "", ",", true},
        {"a comma in an item value", EditMode::Point, EntryBox::ItemValue, "1", "1,5", true},
        {"a comma in an item label", EditMode::Point, EntryBox::ItemLabel, "", "a,b", true},
        {"a comma in a free text, the last field", EditMode::Text, EntryBox::Description, "A", "A, B", false},
        {"a tab", EditMode::Text, EntryBox::Description, "", "\t", true},
        {"a comma already there (read from a file) stays", EditMode::Point, EntryBox::ItemValue, "1,5", "1,52",
         false},
        {"deleting", EditMode::Point, EntryBox::ItemValue, "1,5", "15", false},
        {"a coordinate box", EditMode::Point, EntryBox::Coordinate, "4", "43", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half-width katakana and circled digits are not refused; only the cases marked refused
        // are.
        EXPECT_EQ(RefusesTyping(c.mode, c.box, c.before, c.after), c.refused);
    }
}

}  // namespace
}  // namespace tundrix

namespace tundrix {
namespace {

// A typed range or place that cannot be used beeps and says why in one line
// (the window used to grey 入力決定 out without a word).
class TypedRefusals : public testing::EditorTest {};

// Each notice names the row at fault: the start, the end or the single position row, and whether
// it lies outside the view or cannot be read.
TEST_F(TypedRefusals, SayWhichRowIsWrong) {
    const std::array<std::string, 6> inside = {"43", "1", "0.0", "141", "16", "0.0"};
    const std::array<std::string, 6> outside = {"44", "0", "0.0", "141", "16", "0.0"};
    const std::array<std::string, 6> garbage = {"4x", "0", "0.0", "141", "16", "0.0"};
    const struct {
        EditMode mode;
        std::array<std::string, 6> start, end;
        const char* notice;
    } cases[] = {
        {EditMode::Area, outside, inside, "始点が表示範囲の外です"},
        {EditMode::Area, inside, outside, "終点が表示範囲の外です"},
        {EditMode::Area, garbage, inside, "始点の数値が読めません"},
        {EditMode::Line, inside, outside, "終点が表示範囲の外です"},
        {EditMode::Point, outside, {}, "位置が表示範囲の外です"},
        {EditMode::Text, garbage, {}, "位置の数値が読めません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        SetUp();
        // Switch goes through SetMode, so each mode starts with its record 1 loaded.
        Switch(c.mode);
        // Marks the position as typed, so confirm reads the coordinate rows.
        CoordinateBoxClicked(state);
        const Outcome o = ConfirmCommand(state, Typed(c.start, c.end));
        EXPECT_TRUE(o.beep);
        EXPECT_EQ(o.notice, c.notice);
    }
    // A click on the map says nothing when nothing is placed.
    SetUp();
    Switch(EditMode::Point);
    // Point mode with nothing clicked or typed: no notice comes back.
    EXPECT_FALSE(ConfirmCommand(state, {}).notice);
}

}  // namespace
}  // namespace tundrix
