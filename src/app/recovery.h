#pragma once
// Recovery files: nothing the surveyor placed is lost to a crash, a kill or a
// command that discards the data set. While the survey data differs from
// what was last opened or saved, the whole data set is written as a project
// file into the recovery folder, through the same all-or-nothing save as any
// project, at most every 30 seconds, and always just before a command
// discards it. The newest 20 files are kept.
//
// A marker file in the folder says that the running program holds changes
// that are not saved anywhere but in a recovery file. A clean end and every
// save remove it, so a marker found at start-up means the last run ended
// without a clean shutdown (killed, crashed, power cut) with unsaved changes:
// the program offers to open the newest recovery file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/status.h"
#include "app/app_state.h"

namespace tundrix {

// $XDG_STATE_HOME/tundrix/recovery, or ~/.local/state/tundrix/recovery when
// XDG_STATE_HOME is unset, empty or not absolute. Either value may be null.
std::filesystem::path RecoveryFolderFor(const char* xdgStateHome, const char* home);
// The same from the environment.
std::filesystem::path DefaultRecoveryFolder();

// A digest of what a project file keeps of the survey data: the three
// collections and the item labels (not the view: moving about the map loses
// nothing the surveyor typed).
std::uint64_t SurveyFingerprint(const SurveyData& data);

struct RecoveryWrite {
    Status status;               // a write that failed: why
    bool written = false;        // a new file was written
    std::filesystem::path file;  // the file written, or the file that already holds the data

    bool Ok() const { return status.Ok(); }
    const std::string& Reason() const { return status.Reason(); }
};

// What the last run left behind.
struct LastRun {
    bool uncleanEnd = false;                   // it ended with changes saved only in a recovery file
    std::optional<std::filesystem::path> file;  // the newest recovery file, when there is one
};

// A recovery file as the list of recovery files shows it.
struct RecoveryEntry {
    std::filesystem::path file;
    std::string written;  // when: "2026/12/16 21:04:51", from its name
    // The numbers of lines, points and texts its header gives; -1 when the
    // header cannot be read.
    int lines = -1;
    int points = -1;
    int texts = -1;
    std::string project;  // the project file the data was kept from; empty when it had none
};
// One line of the list: "2026/12/16 21:04:51  ﾗｲﾝ 1  ﾎﾟｲﾝﾄ 3  ﾃｷｽﾄ 0  survey.tdx".
std::string RecoveryEntryText(const RecoveryEntry& entry);
// The project file a recovery file was kept from (empty when none).
std::string RecoveredProject(const std::filesystem::path& recoveryFile);

class Recovery {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    static constexpr int kKeep = 20;
    static constexpr std::chrono::seconds kInterval{30};
    static constexpr const char* kMarkerName = "unsaved-changes";

    explicit Recovery(std::filesystem::path folder, Clock now = [] { return std::chrono::system_clock::now(); });

    const std::filesystem::path& Folder() const { return folder_; }

    // What the last run left: read this once at start-up, before ForgetLastRun.
    LastRun LastRunLeft() const;
    // The offer was made (or not needed): the marker of the last run goes.
    void ForgetLastRun();

    // The survey data as it now is counts as saved (start-up, new, open, save).
    void MarkSaved(const SurveyData& data);
    bool HasUnsavedChanges(const SurveyData& data) const;

    // The periodic keep: writes when there are unsaved changes that no
    // recovery file holds yet and the last write (or failed attempt) is 30
    // seconds ago or more.
    RecoveryWrite Keep(const AppState& state);
    // Just before a command discards the data: writes whenever there are
    // unsaved changes that no recovery file holds yet.
    RecoveryWrite KeepBeforeDiscard(const AppState& state);
    // The program ends in order: no offer at the next start.
    void CleanEnd();

    // The recovery files, oldest first.
    std::vector<std::filesystem::path> Files() const;
    // The same newest first, each with its time, its numbers of records and
    // the project it was kept from.
    std::vector<RecoveryEntry> Entries() const;

private:
    RecoveryWrite Write(const AppState& state, std::uint64_t fingerprint);
    std::filesystem::path NewFileName() const;
    void Prune() const;
    void SetMarker(const std::filesystem::path& file) const;
    void RemoveMarker() const;

    std::filesystem::path folder_;
    Clock now_;
    std::uint64_t saved_ = 0;
    std::optional<std::uint64_t> kept_;  // the data the newest file of this run holds
    std::filesystem::path keptFile_;
    std::optional<std::chrono::system_clock::time_point> lastAttempt_;
};

}  // namespace tundrix
