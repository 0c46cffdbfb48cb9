#pragma once
// The program's run: one instance only, then start-up and the event loop.
// A second start that names a project file hands it to the first.

#include <QApplication>
#include <QLockFile>
#include <QString>
#include <memory>

#include "app/launch.h"

namespace tundrix {

class Platform;
struct AppState;

// Held for the whole run; a second instance cannot take it.
class SingleInstance {
public:
    // The default lock lies in the temporary folder, one per user.
    static QString DefaultLockPath();
    explicit SingleInstance(const QString& lockPath = DefaultLockPath());
    bool IsFirst() const { return first_; }

private:
    std::unique_ptr<QLockFile> lock_;
    bool first_ = false;
};

// Where the one-instance lock and the hand-off socket lie.
struct InstancePlaces {
    QString lockPath = SingleInstance::DefaultLockPath();
    QString socketPath;  // empty: the default (DefaultHandOffSocketPath)
};

// Runs the application on an existing QApplication; returns the exit code.
// A second instance ends at once with 0, silently, after handing over the
// file of `request` if it names one; a cancelled sheet selection ends with 0.
int RunApplication(QApplication& app, AppState& state, Platform& platform, const LaunchRequest& request = {},
                   const InstancePlaces& places = {});

}  // namespace tundrix
