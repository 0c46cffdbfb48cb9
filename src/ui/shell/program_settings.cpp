/*
 * Keeps the program's settings in a per-user INI file through QSettings, one getter and setter
 * pair per setting. Each getter checks what it reads, falling back to a default or to nullopt when
 * the value is missing, not of the right type or out of range; setters write what they are given
 * without checking. Recent files, the sheet selection and the GNSS values go through shared clean,
 * parse and check functions on the way out.
 */
#include "ui/shell/program_settings.h"

#include <QStringList>

#include "app/remembered.h"
#include "coords/plane.h"

namespace tundrix {
namespace {

// Each tool window has its own key under windows/; the fallback after the switch only serves
// values outside the four listed.
const char* PlaceKey(ToolWindow w) {
    switch (w) {
        case ToolWindow::Cmd: return "windows/frmCmd";
        case ToolWindow::Arrow: return "windows/frmArrow";
        case ToolWindow::Data: return "windows/frmData";
        case ToolWindow::MakeLine: return "windows/frmMakeLine";
    }
    return "windows/other";
}

}  // namespace

// INI format in the user scope, organization and application both tundrix; where the file lies is
// Qt's choice for the platform.
ProgramSettings::ProgramSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tundrix"), QStringLiteral("tundrix")) {}

int ProgramSettings::Zone() const {
    bool ok = false;
    const int zone = settings_.value(QStringLiteral("coordinates/zone"), 0).toInt(&ok);
    // 0 stands for no usable zone: a value that is not a number or not a plane zone reads as 0.
    return ok && IsPlaneZone(zone) ? zone : 0;
}

void ProgramSettings::SetZone(int zone) { settings_.setValue(QStringLiteral("coordinates/zone"), zone); }

QString ProgramSettings::LastFolder() const {
    return settings_.value(QStringLiteral("files/lastFolder")).toString();
}

void ProgramSettings::SetLastFolder(const QString& folder) {
    settings_.setValue(QStringLiteral("files/lastFolder"), folder);
}

std::vector<std::string> ProgramSettings::RecentFiles() const {
    std::vector<std::string> kept;
    for (const QString& f : settings_.value(QStringLiteral("files/recent")).toStringList()) kept.push_back(f.toStdString());
    // The stored list goes through CleanRecentFiles, so callers get its cleaned form, not the raw
    // list.
    return CleanRecentFiles(kept);
}

void ProgramSettings::SetRecentFiles(const std::vector<std::string>& files) {
    QStringList list;
    for (const std::string& f : files) list << QString::fromStdString(f);
    settings_.setValue(QStringLiteral("files/recent"), list);
}

std::optional<std::array<bool, kSheetCount>> ProgramSettings::SheetSelection() const {
    // A missing key reads as an empty string, left to ParseSheetSelectionText to accept or turn
    // into nullopt.
    return ParseSheetSelectionText(settings_.value(QStringLiteral("terrain/sheets")).toString().toStdString());
}

void ProgramSettings::SetSheetSelection(const std::array<bool, kSheetCount>& selection) {
    settings_.setValue(QStringLiteral("terrain/sheets"), QString::fromStdString(SheetSelectionText(selection)));
}

std::optional<MapSize> ProgramSettings::MapSizeKept() const {
    bool ok = false;
    const int size = settings_.value(QStringLiteral("map/size"), -1).toInt(&ok);
    // Only 0, 1 and 2 are taken as MapSize; -1 marks a missing key, and anything outside gives
    // nullopt.
    if (!ok || size < 0 || size > 2) return std::nullopt;
    return static_cast<MapSize>(size);
}

void ProgramSettings::SetMapSize(MapSize size) {
    settings_.setValue(QStringLiteral("map/size"), static_cast<int>(size));
}

std::optional<WindowPosition> ProgramSettings::Place(ToolWindow window) const {
    // Stored as "left,top", e.g. "1440,-300"; any other number of parts is no place.
    const QStringList parts = settings_.value(QString::fromUtf8(PlaceKey(window))).toString().split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool okLeft = false, okTop = false;
    const int left = parts[0].toInt(&okLeft), top = parts[1].toInt(&okTop);
    // Twips of any screen there is: a wild value is no place.
    if (!okLeft || !okTop || left < -200000 || left > 200000 || top < -200000 || top > 200000) return std::nullopt;
    return WindowPosition{left, top};
}

void ProgramSettings::SetPlace(ToolWindow window, const std::optional<WindowPosition>& place) {
    // No position leaves the stored one as it was.
    if (!place) return;
    settings_.setValue(QString::fromUtf8(PlaceKey(window)), QStringLiteral("%1,%2").arg(place->left).arg(place->top));
}

ProgramSettings::Background ProgramSettings::BackgroundMap() const {
    Background b;
    bool ok = false;
    const int choice = settings_.value(QStringLiteral("tiles/choice"), 0).toInt(&ok);
    b.other = settings_.value(QStringLiteral("tiles/other")).toString().toStdString();
    // Choice 0..4, where 4 needs a non-empty other address: choice 4 with nothing stored under
    // other reads as 0. Other is returned whatever the choice.
    b.choice = ok && choice >= 0 && choice <= 4 && !(choice == 4 && b.other.empty()) ? choice : 0;
    return b;
}

void ProgramSettings::SetBackgroundMap(const Background& background) {
    settings_.setValue(QStringLiteral("tiles/choice"), background.choice);
    // An empty other is not written, so a remembered address survives choosing another background.
    if (!background.other.empty()) settings_.setValue(QStringLiteral("tiles/other"), QString::fromStdString(background.other));
}

int ProgramSettings::TileCacheLimitMb() const {
    bool ok = false;
    const int mb = settings_.value(QStringLiteral("tiles/cacheLimitMb"), 500).toInt(&ok);
    // 500 MB when missing or outside kMinTileCacheMb..kMaxTileCacheMb.
    return ok && mb >= kMinTileCacheMb && mb <= kMaxTileCacheMb ? mb : 500;
}

void ProgramSettings::SetTileCacheLimitMb(int megabytes) {
    settings_.setValue(QStringLiteral("tiles/cacheLimitMb"), megabytes);
}

GnssSettings ProgramSettings::Gnss() const {
    GnssSettings g;
    const QString server = settings_.value(QStringLiteral("gnss/server")).toString();
    // Stored values are read back as text and checked together; missing keys take the values of a
    // fresh GnssSettings, and an empty server the text of its default server.
    const auto checked = CheckGnssSettings(server.isEmpty() ? GnssServerText(g.server) : server.toStdString(),
                                           settings_.value(QStringLiteral("gnss/fixes"), g.fixes).toString().toStdString(),
                                           settings_.value(QStringLiteral("gnss/maxError"), g.maxError).toString().toStdString(),
                                           settings_.value(QStringLiteral("gnss/trackStep"), g.trackStep).toString().toStdString(),
                                           settings_.value(QStringLiteral("gnss/keepInView"), false).toBool());
    // When the check yields no settings, the whole set falls back to the defaults.
    return checked.settings.value_or(g);
}

void ProgramSettings::SetGnss(const GnssSettings& g) {
    // The server is written as text, the form Gnss() reads back.
    settings_.setValue(QStringLiteral("gnss/server"), QString::fromStdString(GnssServerText(g.server)));
    settings_.setValue(QStringLiteral("gnss/fixes"), g.fixes);
    settings_.setValue(QStringLiteral("gnss/maxError"), g.maxError);
    settings_.setValue(QStringLiteral("gnss/trackStep"), g.trackStep);
    settings_.setValue(QStringLiteral("gnss/keepInView"), g.keepInView);
}

}  // namespace tundrix
