#pragma once
// The user's settings file (QSettings, an INI file under the user's
// configuration folder): the zone of the plane X/Y, the last folder of the
// file dialogs, the recent projects, the sheet selection, the map size and
// the tool windows' places. Every value is checked as it is read; one that
// does not read (a broken or unreadable file) is taken as never kept, and
// nothing here ever stops the program.

#include <QSettings>
#include <QString>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/gnss.h"

namespace tundrix {

// The range the tile cache's limit may be set to, in megabytes.
inline constexpr int kMinTileCacheMb = 10;
inline constexpr int kMaxTileCacheMb = 100000;

class ProgramSettings {
public:
    ProgramSettings();

    int Zone() const;  // 0 automatic, else 11..13
    void SetZone(int zone);
    QString LastFolder() const;
    void SetLastFolder(const QString& folder);
    std::vector<std::string> RecentFiles() const;
    void SetRecentFiles(const std::vector<std::string>& files);
    std::optional<std::array<bool, kSheetCount>> SheetSelection() const;
    void SetSheetSelection(const std::array<bool, kSheetCount>& selection);
    std::optional<MapSize> MapSizeKept() const;
    void SetMapSize(MapSize size);
    // The background map: 0 none, 1..3 the built-in maps in menu order, 4
    // その他 with the URL template or MBTiles file it was given.
    struct Background {
        int choice = 0;
        std::string other;
    };
    Background BackgroundMap() const;
    void SetBackgroundMap(const Background& background);
    // The size limit of the tile cache in megabytes (500 unless set).
    int TileCacheLimitMb() const;
    void SetTileCacheLimitMb(int megabytes);
    // A tool window's place in twips.
    std::optional<WindowPosition> Place(ToolWindow window) const;
    void SetPlace(ToolWindow window, const std::optional<WindowPosition>& place);
    // The GNSS receiver's server, averaging, track and keep-in-view settings
    // (each value that does not read is its default).
    GnssSettings Gnss() const;
    void SetGnss(const GnssSettings& gnss);

private:
    mutable QSettings settings_;
};

}  // namespace tundrix
