/*
 * Gates the recovery files by the run's phase: each call here does nothing before Start or after
 * End. Start reads the last run's marker before ForgetLastRun removes it, and SessionEnds only
 * sets the flag that End reads.
 */
#include "app/recovery_run.h"

namespace tundrix {

std::optional<std::filesystem::path> RecoveryRun::Start(const SurveyData& data) {
    if (started_) return std::nullopt;
    const LastRun last = files_.LastRunLeft();
    files_.ForgetLastRun();
    files_.MarkSaved(data);
    started_ = true;
    if (last.uncleanEnd && last.file) return last.file;
    return std::nullopt;
}

void RecoveryRun::Keep(const AppState& state) {
    if (started_) files_.Keep(state);
}

void RecoveryRun::BeforeDiscard(const AppState& state) {
    if (started_) files_.KeepBeforeDiscard(state);
}

void RecoveryRun::DataSetIsNew(const SurveyData& data) {
    if (started_) files_.MarkSaved(data);
}

void RecoveryRun::SessionEnds(const AppState& state) {
    if (!started_) return;
    sessionEnded_ = true;
    files_.KeepBeforeDiscard(state);
}

void RecoveryRun::End(const AppState& state) {
    if (!started_) return;
    files_.KeepBeforeDiscard(state);
    // The marker stays only when the session ended first and unsaved changes remain; a plain end,
    // or one with nothing unsaved, removes it.
    if (!sessionEnded_ || !files_.HasUnsavedChanges(state.survey)) files_.CleanEnd();
    started_ = false;
}

}  // namespace tundrix
