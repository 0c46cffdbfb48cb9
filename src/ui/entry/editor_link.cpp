/*
 * Sends the map picture's pointer signals and the entry window's commands to the editor, then
 * spreads each Outcome over the windows in a fixed order: beep, mode marks, entry window, map
 * redraw or repaint, markers, contour dialog, point list, and last the afterApply hook.
 */
#include "ui/entry/editor_link.h"

#include "app/app_state.h"
#include "ui/common/platform.h"
#include "ui/contour/frmMakeLine.h"
#include "ui/entry/frmCmd.h"
#include "ui/entry/frmData.h"
#include "ui/map/frmArrow.h"
#include "ui/map/frmMap.h"

namespace tundrix {

EditorLink::EditorLink(AppState& state, Platform& platform, frmMap& map, frmCmd& cmd, frmArrow* arrow,
                       std::function<void(EditMode)> markMode, QObject* parent)
    : QObject(parent),
      state_(state),
      platform_(platform),
      map_(map),
      cmd_(cmd),
      arrow_(arrow),
      markMode_(std::move(markMode)) {
    redrawMap = [this] { map_.RedrawMap(); };
    // Replaces frmCmd's default onOutcome, which applied outcomes to the entry window alone.
    cmd_.onOutcome = [this](const Outcome& o) { Apply(o); };
    connect(map_.picBack, &PicBack::pointerMoved, this,
            [this](double sx, double sy) { Apply(PointerMoved(state_, sx, sy)); });
    connect(map_.picBack, &PicBack::pointerReleased, this, [this](Qt::MouseButton button) {
        // Middle and extra buttons all become Other.
        const PointerButton b = button == Qt::LeftButton    ? PointerButton::Left
                                : button == Qt::RightButton ? PointerButton::Right
                                                            : PointerButton::Other;
        Apply(PointerReleased(state_, b));
    });
}

void EditorLink::SetMode(EditMode mode) { Apply(tundrix::SetMode(state_, mode)); }

void EditorLink::Apply(const Outcome& o) {
    if (o.beep) platform_.Beep();
    const bool repaint = o.markersChanged;
    if (o.modeChanged) {
        if (markMode_) markMode_(*o.modeChanged);
        if (arrow_) arrow_->ShowMode(*o.modeChanged);
    }
    cmd_.ApplyToEntry(o);
    // A full redraw takes precedence; repaintMap is only honoured when no redraw runs or redrawMap
    // is empty.
    if (o.redraw && redrawMap) {
        redrawMap();
    } else if (o.repaintMap) {
        map_.RepaintBackground();
    }
    if (repaint) map_.picBack->update();
    if (makeLine && o.contourDialogChanged) makeLine->ShowDialogAnew();
    if (pointList) pointList->ApplyOutcome(o);
    // Runs last, so it sees every window already updated.
    if (afterApply) afterApply();
}

}  // namespace tundrix
