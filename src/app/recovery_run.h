#pragma once
// One run of the program as the recovery files see it: nothing is kept until
// start-up is through (a cancelled sheet selection leaves the last run's
// marker for the next start); then the periodic keep and the keep before
// every discard; the desktop session's end, after which nothing is asked any
// more; and the program's end, which leaves the marker only when the session
// ended with changes saved nowhere else.

#include <filesystem>
#include <optional>

#include "app/app_state.h"
#include "app/recovery.h"

namespace tundrix {

class RecoveryRun {
public:
    explicit RecoveryRun(std::filesystem::path folder, Recovery::Clock now = [] { return std::chrono::system_clock::now(); })
        : files_(std::move(folder), std::move(now)) {}

    // The recovery files themselves, for the file commands and the list.
    Recovery& Files() { return files_; }

    // Start-up is through with `data` as the first data set: from now on its
    // changes are kept. Returns the last run's newest file when that run
    // ended with unsaved changes (the file to offer); its marker goes.
    std::optional<std::filesystem::path> Start(const SurveyData& data);
    bool Started() const { return started_; }

    // The periodic keep; a file that cannot be written is tried again at
    // the next interval. Nothing before the start or after the end.
    void Keep(const AppState& state);
    // Just before a command discards the data set (once started).
    void BeforeDiscard(const AppState& state);
    // A data set that starts afresh counts as saved (once started).
    void DataSetIsNew(const SurveyData& data);

    // Whether a command may still ask before dropping data: only once
    // started and while the desktop session goes on.
    bool MayAsk() const { return started_ && !sessionEnded_; }
    // The desktop session ends: the data set is kept now, and nothing is
    // asked any more.
    void SessionEnds(const AppState& state);
    // The program ends: the data set is kept, and the marker goes unless the
    // session ended with changes that only a recovery file holds (the next
    // start offers it then). Nothing after this one.
    void End(const AppState& state);

private:
    Recovery files_;
    bool started_ = false;
    bool sessionEnded_ = false;
};

}  // namespace tundrix
