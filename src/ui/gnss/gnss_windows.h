#pragma once
// The GNSS receiver in the windows: the items of 機能 (GNSS接続, GNSS設定,
// 現在地へ, 現在地を表示し続ける, 現在地で設置, 軌跡記録), the state line of
// the data entry window, the marker over the map picture, and the windows of
// the placing and of the settings. The client's thread hands each update to
// this object's thread through a queued call; the application layer
// (app/gnss.h) decides, and its outcomes are applied here.

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <memory>

#include "app/gnss.h"

namespace tundrix {

class frmSystem;
class PicBack;
class Platform;

// The marker of the position and its accuracy circle, and the track under
// way, painted over the map picture: a see-through child of the picture, so
// that a new fix repaints only where the marker was and is (the terrain
// stays as drawn).
class GnssOverlay : public QWidget {
public:
    GnssOverlay(PicBack* picture, const AppState& state, const GnssSession& gnss);
    // Repaints where the marker was and where it now is; `all` for the track.
    void Moved(bool all);

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QRect MarkerRect() const;
    PicBack* picture_;
    const AppState& state_;
    const GnssSession& gnss_;
    QRect painted_;
};

// 現在地で設置 under way: the fixes counted and their spread, and 中止.
class frmGnssPlace : public QDialog {
public:
    explicit frmGnssPlace(QWidget* parent);
    QLabel* lblProgress;
    QPushButton* cmdCancel;
};

// GNSS設定: the server, the averaging, the track's step and keeping in view.
class frmGnssSettings : public QDialog {
public:
    frmGnssSettings(const GnssSettings& now, QWidget* parent);
    // The settings as accepted (OK with every box readable).
    std::optional<GnssSettings> chosen;
    QLineEdit* txtServer;
    QLineEdit* txtFixes;
    QLineEdit* txtMaxError;
    QLineEdit* txtTrackStep;
    QCheckBox* chkKeepInView;
    QLabel* lblNotice;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

class GnssWindows : public QObject {
public:
    GnssWindows(AppState& state, Platform& platform, frmSystem& main);
    ~GnssWindows() override;

    // The items, at the end of `menu` (機能).
    void AddMenuItems(QMenu* menu);
    QAction* mnuGnssConnect = nullptr;
    QAction* mnuGnssSettings = nullptr;
    QAction* mnuGnssCentre = nullptr;
    QAction* mnuGnssKeepInView = nullptr;
    QAction* mnuGnssPlace = nullptr;
    QAction* mnuGnssTrack = nullptr;

    void SetConnected(bool on);
    void OpenSettings();
    void StartPlacing();
    void SetTrack(bool on);
    // An update of the client, on this object's thread.
    void Arrived(const GnssUpdate& update);
    const GnssSession& Session() const { return gnss_; }
    frmGnssPlace* PlaceWindow() const { return place_; }

private:
    void Apply(const GnssOutcome& r);
    void ShowStatus();
    void AttachOverlay();
    void StartClient();

    AppState& state_;
    Platform& platform_;
    frmSystem& main_;
    GnssSession gnss_;
    std::unique_ptr<GpsdClient> client_;
    QPointer<GnssOverlay> overlay_;
    QPointer<frmGnssPlace> place_;
};

}  // namespace tundrix
