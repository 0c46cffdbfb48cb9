#pragma once
// 表示 → この範囲を保存...: the tiles of the current view for a range of zoom
// levels fetched into the cache before going into the field. The count and
// size come first; then a progress bar, and 中止 stops what is still waiting.

#include <QDialog>

#include "tiles/tile_math.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace tundrix {

class TileLayer;
class TileStore;
class Platform;

class frmPrefetch : public QDialog {
    Q_OBJECT
public:
    // `box` is the view; `zoom` the level the map now shows.
    frmPrefetch(TileLayer& layer, TileStore* cache, Platform& platform, const GeoBox& box, int zoom,
                QWidget* parent = nullptr);

    QSpinBox* txtZoomFrom;
    QSpinBox* txtZoomTo;
    QLabel* lblEstimate;
    QProgressBar* prgSave;
    QPushButton* cmdStart;
    QPushButton* cmdClose;

    // Tiles asked for by the last start, and how many of them have come or failed.
    int Queued() const { return queued_; }

private:
    void UpdateEstimate();
    void Start();
    void Tick();
    void Stop();

    TileLayer& layer_;
    TileStore* cache_;
    Platform& platform_;
    GeoBox box_;
    QTimer* timer_;
    int queued_ = 0;
    std::int64_t failuresAtStart_ = 0;
    bool running_ = false;
};

}  // namespace tundrix
