#pragma once
// The display-range window: four pan arrows, zoom in and out, and the picture
// of the current edit mode.

#include <QWidget>
#include <array>

#include "survey/survey_data.h"
#include "view/ui/image_button.h"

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

    ImageButton* ImgZoomup;
    ImageButton* Imgzoomdown;
    std::array<ImageButton*, 4> ImgArw{};   // north, south, west, east
    std::array<ImageButton*, 4> ImgMode{};  // Area, Line, Point, Text

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    AppState& state_;
};

}  // namespace tundrix
