#pragma once
// The background map of the program: the menu 表示 → 背景地図 (なし, the
// national survey's 標準地図, 淡色地図 and 写真, その他...), 表示 → この範囲を保存...
// and キャッシュの上限..., the tile cache under the user's cache folder, and the
// layer that the map draws under the terrain. The choice is kept in the
// settings; until one is made no server is reached.

#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "gui/tile_layer.h"

class QAction;
class QMenu;
class QWidget;

namespace tundrix {

struct AppState;
class Platform;

class BackgroundMap {
public:
    // Takes the kept choice (a kept その他 source that no longer opens is
    // dropped quietly) and sets it as the state's background.
    BackgroundMap(AppState& state, Platform& platform, QWidget* window);
    ~BackgroundMap();

    // Adds the submenu and the items to the 表示 menu.
    void BuildMenu(QMenu* view);
    // The map picture again with the tiles that came (set by the main window).
    std::function<void()> repaint;
    // The full redraw, after the choice changed.
    std::function<void()> redraw;

    // Before the page is printed: the tiles at the page's resolution, with a
    // progress window (at most a minute, 中止 prints at once); a message
    // when some could not be had. Nothing when no background is shown.
    void PrepareForPrinting();

    // Chooses 0 none, 1..3 a built-in map, 4 その他 with `other`; a refused
    // source gets a message and the choice stays. True when taken.
    bool Choose(int choice, const QString& other = {});
    int Choice() const { return choice_; }
    TileLayer& Layer() { return *layer_; }

    QMenu* mnuBackground = nullptr;
    std::array<QAction*, 5> mnuBackItems{};
    QAction* mnuSaveArea = nullptr;
    QAction* mnuCacheLimit = nullptr;

private:
    void MarkChoice();
    void OpenCacheFor(const TileSource& source);
    void ChooseOther();
    void SaveArea();
    void SetCacheLimit();
    // Fetch (when asked for) and wait with a progress window; the tiles still missing.
    int FetchWithProgress(const GeoBox& box, double pixels, const QString& title);

    AppState& state_;
    Platform& platform_;
    QWidget* window_;
    std::unique_ptr<TileStore> cache_;
    std::unique_ptr<TileLayer> layer_;
    int choice_ = 0;
    QString other_;
};

}  // namespace tundrix
