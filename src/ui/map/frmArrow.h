#pragma once
// The display-range window: four pan arrows, zoom in and out, and the picture
// of the current edit mode, which steps to the next mode when released on.

#include <QWidget>
#include <array>
#include <functional>

#include "app/outcome.h"
#include "survey/survey_data.h"
#include "ui/map/image_button.h"

namespace tundrix {

struct AppState;

class frmArrow : public QWidget {
    Q_OBJECT
public:
    explicit frmArrow(AppState& state, QWidget* parent = nullptr);

    // Only the current mode's picture is visible.
    void ShowMode(EditMode mode);
    // Shows the window, at its remembered position when one is stored.
    void Reopen();

    // What the main window must do after a zoom or pan of these pictures.
    std::function<void(const Outcome&)> onOutcome;
    // The mode picture asks for the next mode; the main window switches to it.
    std::function<void(EditMode)> onModeRequested;

    ImageButton* ImgZoomup;
    ImageButton* Imgzoomdown;
    std::array<ImageButton*, 4> ImgArw{};   // north, south, west, east
    std::array<ImageButton*, 4> ImgMode{};  // Area, Line, Point, Text

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Report(const Outcome& o);
    void CycleModeCommand(int picture);

    AppState& state_;
};

}  // namespace tundrix
