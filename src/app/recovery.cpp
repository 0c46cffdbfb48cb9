/*
 * Keeps copies of unsaved survey data in a recovery folder so that the data can be offered again
 * after a crash. A fingerprint of what a project file keeps is compared with the one taken at the
 * last save: Keep writes a time-stamped project file at most once per kInterval while they differ,
 * KeepBeforeDiscard writes without waiting, and MarkSaved or a return to the saved data drops the
 * kept copy. Each write names its file in a marker that MarkSaved, ForgetLastRun and CleanEnd
 * remove, so a marker found at start means the last run ended without CleanEnd. Only the newest
 * kKeep files stay, each with a note naming the project it came from.
 */
#include "app/recovery.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "exchange/exchange.h"
#include "files/file_commands.h"
#include "files/safe_save.h"

namespace tundrix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "tundrix-";
constexpr const char* kSuffix = ".tdx";
// Beside a recovery file, the path of the project its data was kept from.
constexpr const char* kProjectNote = ".project";

// The note's name ends in ".project", not the suffix, so IsRecoveryName never lists it as a
// recovery file.
fs::path ProjectNoteOf(const fs::path& file) { return fs::path(file.string() + kProjectNote); }

// FNV-1a, 64 bits: enough to tell one data set from the next.
class Digest {
public:
    // Each byte is folded in by xor and then a multiply by the 64-bit FNV prime.
    void Bytes(std::string_view s) {
        for (unsigned char c : s) {
            h_ ^= c;
            h_ *= 1099511628211ull;
        }
        // A separator, so that "ab","c" and "a","bc" differ.
        h_ ^= 0xFF;
        h_ *= 1099511628211ull;
    }
    // The integer's bytes go in in the machine's own order; fingerprints are only compared in
    // memory within one run.
    void Number(std::int64_t v) { Bytes(std::string_view(reinterpret_cast<const char*>(&v), sizeof v)); }
    void Position(const MapPosition& p) {
        Bytes(p.meshCode);
        Number(p.normX);
        Number(p.normY);
        Number(p.longitude);
        Number(p.latitude);
    }
    std::uint64_t Value() const { return h_; }

private:
    // The 64-bit FNV offset basis.
    std::uint64_t h_ = 14695981039346656037ull;
};

// Something must lie between prefix and suffix: "tundrix-.tdx" alone is not a recovery name.
bool IsRecoveryName(const std::string& name) {
    const std::string prefix = kPrefix;
    const std::string suffix = kSuffix;
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

fs::path RecoveryFolderFor(const char* xdgStateHome, const char* home) {
    // The XDG rules: a relative path in the variable is ignored.
    if (xdgStateHome && *xdgStateHome && fs::path(xdgStateHome).is_absolute())
        return fs::path(xdgStateHome) / "tundrix" / "recovery";
    // With no absolute XDG_STATE_HOME the folder is HOME/.local/state/tundrix/recovery, and
    // without HOME the system's temporary folder stands in for it.
    const fs::path base = home && *home ? fs::path(home) : fs::temp_directory_path();
    return base / ".local" / "state" / "tundrix" / "recovery";
}

fs::path DefaultRecoveryFolder() { return RecoveryFolderFor(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

std::uint64_t SurveyFingerprint(const SurveyData& data) {
    // What a project file keeps: the placed records and the item labels.
    Digest d;
    for (const SurveyLine& l : data.lines.Raw()) {
        // Unplaced records are skipped, so a blank record added or removed leaves the fingerprint
        // as it was.
        if (!isPlaced(l)) continue;
        d.Position(l.start);
        d.Position(l.end);
        d.Number(l.colorIndex);
        d.Bytes(l.description);
        for (const GeoPoint& r : l.relayPoints) {
            d.Number(r.longitude);
            d.Number(r.latitude);
        }
    }
    // Section words between the kinds keep a record of one kind from hashing like one of another.
    d.Bytes("points");
    for (const SurveyPoint& p : data.points.Raw()) {
        if (!isPlaced(p)) continue;
        d.Position(p.position);
        d.Number(p.colorIndex);
        d.Bytes(p.description);
        for (const std::string& item : p.items) d.Bytes(item);
    }
    d.Bytes("texts");
    for (const SurveyText& t : data.texts.Raw()) {
        if (!isPlaced(t)) continue;
        d.Position(t.position);
        d.Number(t.colorIndex);
        d.Bytes(t.text);
    }
    for (const std::string& label : data.itemLabels) d.Bytes(label);
    return d.Value();
}

Recovery::Recovery(fs::path folder, Clock now) : folder_(std::move(folder)), now_(std::move(now)) {
    SurveyData blank;
    InitialiseSurvey(blank);
    // The baseline is a blank survey, so freshly initialised data counts as saved until something
    // is placed or a label changes.
    saved_ = SurveyFingerprint(blank);
}

LastRun Recovery::LastRunLeft() const {
    LastRun last;
    std::error_code ec;
    const fs::path marker = folder_ / kMarkerName;
    // No marker: the last run ended with a clean end, and nothing is offered.
    if (!fs::is_regular_file(marker, ec)) return last;
    last.uncleanEnd = true;
    // The marker names the file that run wrote last; should it have gone,
    // the newest one there is.
    std::ifstream in(marker, std::ios::binary);
    std::string name((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    // The name must look like a recovery file and hold no '/', so it names only a file directly in
    // the folder.
    if (IsRecoveryName(name) && name.find('/') == std::string::npos && fs::is_regular_file(folder_ / name, ec)) {
        last.file = folder_ / name;
        return last;
    }
    const std::vector<fs::path> files = Files();
    // With no files left, the end is still reported as unclean, with no file to offer.
    if (!files.empty()) last.file = files.back();
    return last;
}

void Recovery::ForgetLastRun() { RemoveMarker(); }

void Recovery::MarkSaved(const SurveyData& data) {
    saved_ = SurveyFingerprint(data);
    // The old copy stays on disk and in the list until pruned; only the marker goes, so a crash
    // from here offers nothing by itself.
    kept_.reset();
    keptFile_.clear();
    RemoveMarker();
}

bool Recovery::HasUnsavedChanges(const SurveyData& data) const { return SurveyFingerprint(data) != saved_; }

RecoveryWrite Recovery::Keep(const AppState& state) {
    const std::uint64_t fingerprint = SurveyFingerprint(state.survey);
    if (fingerprint == saved_) {
        // Changed back to what was saved: nothing to offer after a crash.
        if (kept_) {
            kept_.reset();
            keptFile_.clear();
            RemoveMarker();
        }
        return {};
    }
    std::error_code ec;
    // The same data is already on disk: the file is reported with written false and nothing is
    // written again.
    if (kept_ == fingerprint && fs::is_regular_file(keptFile_, ec)) return {{}, false, keptFile_};
    // lastAttempt_ is set even by a failed write, so a failure also waits a whole interval before
    // the next try.
    if (lastAttempt_ && now_() - *lastAttempt_ < kInterval) return {};
    return Write(state, fingerprint);
}

RecoveryWrite Recovery::KeepBeforeDiscard(const AppState& state) {
    const std::uint64_t fingerprint = SurveyFingerprint(state.survey);
    if (fingerprint == saved_) return {};
    std::error_code ec;
    // Unlike Keep, no interval is waited for: the data is about to be discarded.
    if (kept_ == fingerprint && fs::is_regular_file(keptFile_, ec)) return {{}, false, keptFile_};
    return Write(state, fingerprint);
}

void Recovery::CleanEnd() { RemoveMarker(); }

std::vector<fs::path> Recovery::Files() const {
    std::vector<fs::path> files;
    std::error_code ec;
    // Any error ends the listing quietly; a missing folder gives no files.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsRecoveryName(name) && it->is_regular_file(ec)) files.push_back(it->path());
    }
    // The names hold the time they were written, so they sort oldest first.
    std::sort(files.begin(), files.end());
    return files;
}

RecoveryWrite Recovery::Write(const AppState& state, std::uint64_t fingerprint) {
    // Set before anything can fail, so Keep's interval counts from each attempt.
    lastAttempt_ = now_();
    RecoveryWrite w;
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        w.status = Failure{"cannot make the folder " + folder_.string() + ": " + ec.message()};
        return w;
    }
    w.file = NewFileName();
    // Data placed before any display range was chosen (opened or imported
    // before a sheet) is kept too, with the range around it.
    const ViewRange view = state.view.span > 0 ? state.view : ViewAround(state.survey);
    const FileResult saved = SaveProjectFile(w.file, state.survey, view);
    if (!saved.Ok()) {
        w.status = Failure{saved.Reason()};
        return w;
    }
    // Where the data came from, so that it can go back there by name.
    const std::string& origin = state.projectPath.empty() ? state.recoveredFrom : state.projectPath;
    // A note that cannot be written loses only that name, not the data.
    if (!origin.empty()) static_cast<void>(SaveFileAtomically(ProjectNoteOf(w.file), origin));
    w.written = true;
    // The kept fingerprint and the marker change only after the project file was written.
    kept_ = fingerprint;
    keptFile_ = w.file;
    SetMarker(w.file);
    Prune();
    return w;
}

fs::path Recovery::NewFileName() const {
    using namespace std::chrono;
    auto at = time_point_cast<milliseconds>(now_());
    std::error_code ec;
    for (;;) {
        const std::time_t seconds = system_clock::to_time_t(at);
        // A time before the epoch gives a negative remainder, written as 000.
        const int ms = static_cast<int>(at.time_since_epoch().count() % 1000);
        std::tm local{};
        // A failed localtime leaves every field zero in the name.
        if (const std::tm* t = std::localtime(&seconds)) local = *t;
        char name[64];
        std::snprintf(name, sizeof name, "%s%04d%02d%02d-%02d%02d%02d-%03d%s", kPrefix, local.tm_year + 1900,
                      local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms < 0 ? 0 : ms,
                      kSuffix);
        const fs::path path = folder_ / name;
        // Two writes within one millisecond: the next free name.
        if (!fs::exists(path, ec)) return path;
        at += milliseconds(1);
    }
}

void Recovery::Prune() const {
    std::vector<fs::path> files = Files();
    std::error_code ec;
    // The files sort oldest first, so with kKeep + 2 files the loop removes files[0] and files[1]
    // and their notes.
    for (std::size_t i = 0; i + kKeep < files.size(); ++i) {
        fs::remove(files[i], ec);
        fs::remove(ProjectNoteOf(files[i]), ec);
    }
}

std::string RecoveredProject(const fs::path& recoveryFile) {
    std::ifstream in(ProjectNoteOf(recoveryFile), std::ios::binary);
    // No note: the data had no project behind it.
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<RecoveryEntry> Recovery::Entries() const {
    std::vector<RecoveryEntry> entries;
    const std::vector<fs::path> files = Files();
    // Newest first, the reverse of Files.
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        RecoveryEntry e;
        e.file = *it;
        // tundrix-YYYYMMDD-hhmmss-mmm.tdx
        const std::string name = it->filename().string();
        const std::string stamp = name.substr(std::string(kPrefix).size());
        // The stamp shows as "YYYY/MM/DD hh:mm:ss"; the milliseconds are dropped, and a name
        // without that layout leaves the time empty.
        if (stamp.size() >= 15 && stamp[8] == '-')
            e.written = stamp.substr(0, 4) + "/" + stamp.substr(4, 2) + "/" + stamp.substr(6, 2) + " " +
                        stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
        // The header line is ASCII: "Tundrix Ver1.1,lines,points,texts".
        std::ifstream in(*it, std::ios::binary);
        std::string header;
        std::getline(in, header);
        if (!header.empty() && header.back() == '\r') header.pop_back();
        const std::string start = "Tundrix Ver1.1,";
        if (header.compare(0, start.size(), start) == 0) {
            int l = 0, p = 0, t = 0;
            char end = 0;
            // Exactly three numbers with nothing after them; a fourth field read into `end` gives
            // 4, and the counts keep their defaults.
            if (std::sscanf(header.c_str() + start.size(), "%d,%d,%d%c", &l, &p, &t, &end) == 3) {
                e.lines = l;
                e.points = p;
                e.texts = t;
            }
        }
        e.project = RecoveredProject(*it);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string RecoveryEntryText(const RecoveryEntry& e) {
    // A file whose name held no time stamp shows its file name.
    std::string text = e.written.empty() ? e.file.filename().string() : e.written;
    // A negative line count is shown as unreadable instead of counts.
    if (e.lines < 0) {
        text += "  (読めません)";
    } else {
        text += "  ﾗｲﾝ " + std::to_string(e.lines) + "  ﾎﾟｲﾝﾄ " + std::to_string(e.points) + "  ﾃｷｽﾄ " +
                std::to_string(e.texts);
    }
    // Only the project's file name is shown, not its folder.
    if (!e.project.empty()) text += "  " + fs::path(e.project).filename().string();
    return text;
}

void Recovery::SetMarker(const fs::path& file) const {
    // Without the marker the next start offers nothing by itself; the file
    // is still listed among the recovery files.
    static_cast<void>(SaveFileAtomically(folder_ / kMarkerName, file.filename().string() + "\n"));
}

void Recovery::RemoveMarker() const {
    std::error_code ec;
    // Errors are ignored, so removing a marker that is not there does nothing.
    fs::remove(folder_ / kMarkerName, ec);
}

}  // namespace tundrix
