#pragma once
// The title window: shown at start-up until its timer fires, and again as the
// version box, which closes only by "OK".

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tundrix {

class Platform;

class frmTitle : public QDialog {
    Q_OBJECT
public:
    explicit frmTitle(Platform& platform, QWidget* parent = nullptr);

    // Shows modally until Timer2 fires (the platform's title delay).
    void ShowAtStartup();
    // Shows modally with "OK" and no timer; hides "OK" again afterwards.
    void ShowAsVersionBox();

    QLabel* imgIcon;
    QLabel* lblProductName;
    QLabel* lblVersion;
    // The program's build version, under the design's own version label.
    QLabel* lblBuildVersion;
    // The licence, GPL-3.0-or-later, under it.
    QLabel* lblLicence;
    QPushButton* cmdOK;
    QTimer* Timer2;

protected:
    // Escape does not close it: the title goes when its timer fires, the
    // version box with "OK".
    void reject() override {}

private:
    void PlaceOnScreen();
    Platform& platform_;
};

}  // namespace tundrix
