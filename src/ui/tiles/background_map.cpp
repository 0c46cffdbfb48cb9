/*
 * Owns the background tile layer and, once a URL source is chosen, the tile store that caches it.
 * Menu actions lead to Choose, ChooseOther, SetCacheLimit and SaveArea. The constructor and Choose
 * both open the cache when needed, hand the source to the layer, and keep choice_ and other_ in
 * step with what the layer accepted. The layer is published through state_.background for the map
 * to draw. Before printing, FetchWithProgress waits for the page's tiles and reports those it
 * could not get.
 */
#include "ui/tiles/background_map.h"

#include <QAction>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QMenu>
#include <QProgressDialog>
#include <QWidget>

#include "app/app_state.h"
#include "ui/common/platform.h"
#include "ui/shell/program_settings.h"
#include "ui/tiles/frmPrefetch.h"
#include "ui/tiles/frmTileSource.h"
#include "view/map_size.h"

namespace tundrix {
namespace {

constexpr const char* kTitle = "背景地図";
constexpr int kPrintWaitSeconds = 60;

// Choice 1 up to kBuiltInTileCount maps to built-in index choice-1, so choice 2 gives
// BuiltInTiles(1). Choice 4 uses the given location. Choice 0, and any other value, gets a
// default-built source.
TileSource SourceOf(int choice, const QString& other) {
    if (choice >= 1 && choice <= kBuiltInTileCount) return BuiltInTileSource(BuiltInTiles(choice - 1));
    if (choice == 4) return OtherTileSource(other.toStdString());
    return {};
}

}  // namespace

BackgroundMap::BackgroundMap(AppState& state, Platform& platform, QWidget* window)
    : state_(state), platform_(platform), window_(window) {
    // The cache file is made when a server is first chosen, not before.
    layer_ = std::make_unique<TileLayer>(nullptr);
    const ProgramSettings settings;
    // The cast to 64 bits comes before multiplying: at the largest limit, 100000 MB is
    // 104,857,600,000 bytes, which would overflow an int. At 500 MB the limit is 524,288,000
    // bytes.
    layer_->SetCacheLimit(std::int64_t(settings.TileCacheLimitMb()) * 1024 * 1024);
    // repaint may still be unset when tiles arrive, because the main window assigns it after
    // construction.
    layer_->onTilesArrived = [this] {
        if (repaint) repaint();
    };
    const ProgramSettings::Background kept = settings.BackgroundMap();
    other_ = QString::fromStdString(kept.other);
    // The cache opens here only if the kept source is of URL kind; otherwise no file is made yet.
    OpenCacheFor(SourceOf(kept.choice, other_));
    // SetSource returns an empty string when it accepts the source. If it refuses, choice_ stays 0
    // and the fault is not shown, but other_ still holds the kept location for the dialog.
    if (layer_->SetSource(SourceOf(kept.choice, other_)).empty()) choice_ = kept.choice;
    state_.background = layer_.get();
}

BackgroundMap::~BackgroundMap() {
    // The state is cleared only if it still points to this layer, so another layer set there is
    // left alone.
    if (state_.background == layer_.get()) state_.background = nullptr;
}

void BackgroundMap::BuildMenu(QMenu* view) {
    view->addSeparator();
    mnuBackground = view->addMenu(QStringLiteral("背景地図(&B)"));
    mnuBackground->setObjectName(QStringLiteral("mnuBackground"));
    const std::array<const char*, 5> names = {"mnuBackNone", "mnuBackStandard", "mnuBackPale", "mnuBackPhoto",
                                              "mnuBackOther"};
    const std::array<const char*, 5> texts = {"なし(&N)", "標準地図(&S)", "淡色地図(&P)", "写真(&A)", "その他(&O)..."};
    for (int i = 0; i < 5; ++i) {
        QAction* a = mnuBackground->addAction(QString::fromUtf8(texts[std::size_t(i)]));
        a->setObjectName(QString::fromUtf8(names[std::size_t(i)]));
        a->setCheckable(true);
        // Item i stands for choice i, so MarkChoice can check item i when i equals choice_. The
        // fifth item opens the dialog instead.
        if (i < 4) QObject::connect(a, &QAction::triggered, window_, [this, i] { Choose(i); });
        else QObject::connect(a, &QAction::triggered, window_, [this] { ChooseOther(); });
        mnuBackItems[std::size_t(i)] = a;
    }
    mnuBackground->addSeparator();
    mnuCacheLimit = mnuBackground->addAction(QStringLiteral("キャッシュの上限(&L)..."));
    mnuCacheLimit->setObjectName(QStringLiteral("mnuCacheLimit"));
    QObject::connect(mnuCacheLimit, &QAction::triggered, window_, [this] { SetCacheLimit(); });
    mnuSaveArea = view->addAction(QStringLiteral("この範囲を保存(&D)..."));
    mnuSaveArea->setObjectName(QStringLiteral("mnuSaveArea"));
    QObject::connect(mnuSaveArea, &QAction::triggered, window_, [this] { SaveArea(); });
    MarkChoice();
}

// This is also called after a refused choice, because triggering a checkable action has already
// toggled its check.
void BackgroundMap::MarkChoice() {
    for (int i = 0; i < 5; ++i)
        if (mnuBackItems[std::size_t(i)]) mnuBackItems[std::size_t(i)]->setChecked(i == choice_);
    // Only a server's tiles can be saved ahead.
    if (mnuSaveArea) mnuSaveArea->setEnabled(layer_->Source().kind == TileSourceKind::Url);
}

bool BackgroundMap::Choose(int choice, const QString& other) {
    // Only choice 4 uses the new location. For other choices, SourceOf ignores it.
    const QString location = choice == 4 ? other : other_;
    OpenCacheFor(SourceOf(choice, location));
    if (const std::string fault = layer_->SetSource(SourceOf(choice, location)); !fault.empty()) {
        platform_.ShowMessage(QString::fromUtf8(kTitle), QString::fromStdString(fault), window_);
        // On refusal, choice_ and other_ stay as they were, so the refused location is not kept.
        MarkChoice();
        return false;
    }
    choice_ = choice;
    if (choice == 4) other_ = other;
    // Only an accepted choice is written to the settings.
    ProgramSettings().SetBackgroundMap({choice_, other_.toStdString()});
    MarkChoice();
    if (redraw) redraw();
    return true;
}

void BackgroundMap::OpenCacheFor(const TileSource& source) {
    // The store opens at most once and stays open after switching to a non-URL source.
    if (cache_ || source.kind != TileSourceKind::Url) return;
    cache_ = TileStore::Open(DefaultTileCacheFile());
    layer_->SetCache(cache_.get());
}

void BackgroundMap::ChooseOther() {
    frmTileSource dialog(other_, window_);
    // The same dialog object is shown again after an empty entry or a refused source, so the text
    // entered is still there. The loop ends on Cancel or on a Choose that succeeds.
    while (platform_.RunModal(dialog) == QDialog::Accepted) {
        if (dialog.Location().isEmpty()) {
            platform_.ShowMessage(QString::fromUtf8(kTitle), QStringLiteral("URL か MBTiles ファイルを入力してください。"),
                                  window_);
            continue;
        }
        if (Choose(4, dialog.Location())) return;
    }
    // After a cancel, the menu checks go back to the current choice.
    MarkChoice();
}

void BackgroundMap::SetCacheLimit() {
    bool ok = false;
    // The range is kMinTileCacheMb to kMaxTileCacheMb in steps of 10. ok is false when the user
    // cancels.
    const int mb = QInputDialog::getInt(window_, QStringLiteral("キャッシュの上限"),
                                        QStringLiteral("背景地図のキャッシュの上限 (MB):"),
                                        ProgramSettings().TileCacheLimitMb(), kMinTileCacheMb, kMaxTileCacheMb, 10, &ok);
    if (!ok) return;
    ProgramSettings().SetTileCacheLimitMb(mb);
    layer_->SetCacheLimit(std::int64_t(mb) * 1024 * 1024);
    // An open cache is trimmed to the new limit at once, not only when new tiles arrive.
    if (cache_) cache_->EvictTo(std::int64_t(mb) * 1024 * 1024);
}

void BackgroundMap::SaveArea() {
    // This guards the same condition under which MarkChoice disables the menu item.
    if (layer_->Source().kind != TileSourceKind::Url) {
        platform_.Beep();
        return;
    }
    const GeoBox box = TileLayer::BoxOf(state_.view);
    const int height = MapSizeOf(state_.mapSize).pictureHeight;
    const int width = ComputeMapWidth(state_.view, height, 15.0).pictureWidth;
    // The dialog's starting zoom is the level at which the layer would show this box across the
    // map's width.
    frmPrefetch dialog(*layer_, cache_.get(), platform_, box, layer_->RangeFor(box, width).z, window_);
    platform_.RunModal(dialog);
}

int BackgroundMap::FetchWithProgress(const GeoBox& box, double pixels, const QString& title) {
    layer_->RequestView(box, pixels);
    // total is what is still waiting or under way just after the request, and is the progress
    // bar's maximum.
    const int total = layer_->Waiting() + layer_->UnderWay();
    if (total > 0) {
        QProgressDialog progress(QStringLiteral("背景地図のタイルを取得しています..."), QStringLiteral("中止"), 0, total,
                                 window_);
        progress.setObjectName(QStringLiteral("frmTileProgress"));
        progress.setWindowTitle(title);
        progress.setWindowModality(Qt::WindowModal);
        // The window appears only if the wait lasts longer than 300 ms.
        progress.setMinimumDuration(300);
        QElapsedTimer clock;
        clock.start();
        // The wait ends when nothing is left, on 中止, or after 60,000 ms. Each pass waits at most
        // 100 ms for tiles.
        while ((layer_->Waiting() || layer_->UnderWay()) && !progress.wasCanceled() &&
               clock.elapsed() < kPrintWaitSeconds * 1000) {
            layer_->WaitForTiles(std::chrono::milliseconds(100));
            // For example, with total 40, 10 waiting and 5 under way, the bar shows 25.
            progress.setValue(std::max(0, total - layer_->Waiting() - layer_->UnderWay()));
        }
    }
    int missing = 0;
    // Missing tiles are counted over the whole range even when total was 0, so a range already
    // fully held gives 0.
    for (const TileKey& key : TilesOf(layer_->RangeFor(box, pixels))) missing += layer_->Holds(key) ? 0 : 1;
    return missing;
}

void BackgroundMap::PrepareForPrinting() {
    // With no background shown, nothing is fetched and no message appears.
    if (!layer_->Shown()) return;
    const int missing = FetchWithProgress(TileLayer::BoxOf(state_.view), kPrintTileColumns, QStringLiteral("印刷"));
    // Printing goes ahead whether or not tiles are missing; only a count is reported.
    if (missing > 0) {
        platform_.ShowMessage(QString::fromUtf8(kTitle),
                              QStringLiteral("背景地図のタイルが %1 枚取得できませんでした。その部分は背景なしで印刷します。")
                                  .arg(missing),
                              window_);
    }
}

}  // namespace tundrix
