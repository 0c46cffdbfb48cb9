/*
 * A dialog that fetches the tiles of a view box over a range of zoom levels into the layer's
 * cache. UpdateEstimate shows the tile count and expected size and enables 保存開始 only for a range
 * that can be saved. Start requests every level's tiles from the layer and starts a 200 ms timer.
 * Each Tick moves the progress bar and, when nothing is left, calls Stop and reports the result.
 * running_ decides whether the start button starts or stops, and Stop cancels whatever the layer
 * still has waiting.
 */
#include "ui/tiles/frmPrefetch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include "ui/common/platform.h"
#include "tiles/cache_policy.h"
#include "gui/tile_layer.h"

namespace tundrix {
namespace {

// Sizes of at least 1 GiB show in GB, and of at least 1 MiB in MB, both to one decimal; smaller
// sizes show in KB rounded up. For example, 1,572,864 bytes gives "1.5 MB", 1500 bytes gives "2
// KB", and 0 gives "0 KB".
QString SizeText(std::int64_t bytes) {
    if (bytes >= 1024LL * 1024 * 1024) return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 1) + " GB";
    if (bytes >= 1024LL * 1024) return QString::number(double(bytes) / (1024.0 * 1024), 'f', 1) + " MB";
    return QString::number((bytes + 1023) / 1024) + " KB";
}

}  // namespace

frmPrefetch::frmPrefetch(TileLayer& layer, TileStore* cache, Platform& platform, const GeoBox& box, int zoom,
                         QWidget* parent)
    : QDialog(parent), layer_(layer), cache_(cache), platform_(platform), box_(box) {
    setObjectName(QStringLiteral("frmPrefetch"));
    setAccessibleDescription(QStringLiteral("frmPrefetch"));
    setWindowTitle(QStringLiteral("この範囲を保存"));
    auto* grid = new QGridLayout(this);
    const int low = layer.Source().minZoom;
    const int high = layer.Source().maxZoom;
    // Each box is limited to the source's zoom range. For example, with range 2..18 and zoom 17,
    // the boxes start at 17 and 18, because 19 is clamped.
    auto spin = [&](const char* name, const char* spoken, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromUtf8(name));
        s->setAccessibleName(QString::fromUtf8(spoken));
        s->setAccessibleDescription(QString::fromUtf8(name));
        s->setRange(low, high);
        s->setValue(std::clamp(value, low, high));
        return s;
    };
    txtZoomFrom = spin("txtZoomFrom", "ズームレベル 最小", zoom);
    txtZoomTo = spin("txtZoomTo", "ズームレベル 最大", zoom + 2);
    auto* lblFrom = new QLabel(QStringLiteral("ズームレベル(&Z):"), this);
    lblFrom->setBuddy(txtZoomFrom);
    grid->addWidget(lblFrom, 0, 0);
    grid->addWidget(txtZoomFrom, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("から"), this), 0, 2);
    grid->addWidget(txtZoomTo, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("まで"), this), 0, 4);
    lblEstimate = new QLabel(this);
    lblEstimate->setObjectName(QStringLiteral("lblEstimate"));
    lblEstimate->setAccessibleName(QStringLiteral("タイル数と容量の見積もり"));
    lblEstimate->setAccessibleDescription(QStringLiteral("lblEstimate"));
    lblEstimate->setMinimumWidth(360);
    grid->addWidget(lblEstimate, 1, 0, 1, 5);
    prgSave = new QProgressBar(this);
    prgSave->setObjectName(QStringLiteral("prgSave"));
    prgSave->setAccessibleName(QStringLiteral("保存の進み具合"));
    prgSave->setAccessibleDescription(QStringLiteral("prgSave"));
    prgSave->setValue(0);
    grid->addWidget(prgSave, 2, 0, 1, 5);
    cmdStart = new QPushButton(QStringLiteral("保存開始(&S)"), this);
    cmdStart->setObjectName(QStringLiteral("cmdStart"));
    cmdStart->setAccessibleName(QStringLiteral("保存開始"));
    cmdStart->setAccessibleDescription(QStringLiteral("cmdStart"));
    cmdClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAccessibleName(QStringLiteral("閉じる"));
    cmdClose->setAccessibleDescription(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStart);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 3, 0, 1, 5);

    timer_ = new QTimer(this);
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &frmPrefetch::Tick);
    connect(txtZoomFrom, &QSpinBox::valueChanged, this, &frmPrefetch::UpdateEstimate);
    connect(txtZoomTo, &QSpinBox::valueChanged, this, &frmPrefetch::UpdateEstimate);
    // One button serves both to start and to stop, depending on running_.
    connect(cmdStart, &QPushButton::clicked, this, [this] { running_ ? Stop() : Start(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        // Stop comes first so that waiting requests are cancelled before the dialog closes.
        Stop();
        accept();
    });
    UpdateEstimate();
}

void frmPrefetch::UpdateEstimate() {
    // The size per tile is the cache's mean for this source if it has one, and otherwise
    // kTypicalTileBytes, which is also used when there is no cache.
    const std::int64_t perTile =
        cache_ ? cache_->MeanBytes(layer_.Source().location).value_or(kTypicalTileBytes) : kTypicalTileBytes;
    const PrefetchEstimate e = EstimatePrefetch(box_, txtZoomFrom->value(), txtZoomTo->value(), perTile);
    QString text = QStringLiteral("%1 枚、約 %2").arg(e.tiles).arg(SizeText(e.bytes));
    // A reversed range replaces the estimate text. A count over kMaxPrefetchTiles keeps the text
    // and adds the note.
    if (txtZoomFrom->value() > txtZoomTo->value()) text = QStringLiteral("最小のズームレベルが最大を超えています。");
    else if (e.tiles > kMaxPrefetchTiles)
        text += QStringLiteral(" (%1 枚を超えるので保存できません。範囲かズームレベルを狭めてください)").arg(kMaxPrefetchTiles);
    lblEstimate->setText(text);
    // While running, the button stays enabled, because it is then the stop button.
    if (!running_)
        cmdStart->setEnabled(txtZoomFrom->value() <= txtZoomTo->value() && e.tiles > 0 && e.tiles <= kMaxPrefetchTiles);
}

void frmPrefetch::Start() {
    if (txtZoomFrom->value() > txtZoomTo->value()) {
        platform_.Beep();
        return;
    }
    queued_ = 0;
    // Failures are counted over the whole layer, so this snapshot lets Tick report only the
    // failures since this start.
    failuresAtStart_ = layer_.Failures();
    // queued_ is the sum of RequestRange's results over the levels. Zero means nothing was
    // requested and is reported as already saved.
    for (int z = txtZoomFrom->value(); z <= txtZoomTo->value(); ++z) queued_ += layer_.RequestRange(TilesCovering(box_, z));
    if (queued_ == 0) {
        platform_.ShowMessage(windowTitle(), QStringLiteral("この範囲のタイルはすべて保存済みです。"), this);
        return;
    }
    running_ = true;
    prgSave->setRange(0, queued_);
    prgSave->setValue(0);
    cmdStart->setText(QStringLiteral("中止(&S)"));
    cmdStart->setAccessibleName(QStringLiteral("中止"));
    txtZoomFrom->setEnabled(false);
    txtZoomTo->setEnabled(false);
    timer_->start();
}

void frmPrefetch::Tick() {
    const int left = layer_.Waiting() + layer_.UnderWay();
    // The bar shows tiles done as queued_ minus those left, and never goes below 0.
    prgSave->setValue(std::max(0, queued_ - left));
    if (left == 0) {
        // Stop runs before the result text is set, because Stop's UpdateEstimate would otherwise
        // overwrite it. For example, with 120 queued and 3 failed, the text reports 117 saved and
        // 3 not fetched.
        Stop();
        const std::int64_t failed = layer_.Failures() - failuresAtStart_;
        lblEstimate->setText(failed == 0 ? QStringLiteral("保存しました (%1 枚)。").arg(queued_)
                                         : QStringLiteral("%1 枚を保存しました。%2 枚は取得できませんでした。")
                                               .arg(queued_ - failed)
                                               .arg(failed));
    }
}

void frmPrefetch::Stop() {
    // Stop returns at once when nothing runs, so the close button can always call it.
    if (!running_) return;
    running_ = false;
    timer_->stop();
    layer_.CancelWaiting();
    cmdStart->setText(QStringLiteral("保存開始(&S)"));
    cmdStart->setAccessibleName(QStringLiteral("保存開始"));
    txtZoomFrom->setEnabled(true);
    txtZoomTo->setEnabled(true);
    // Recomputing the estimate also decides again whether 保存開始 is enabled.
    UpdateEstimate();
}

}  // namespace tundrix
