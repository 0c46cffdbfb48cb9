#pragma once
// The program's run: one instance only, then start-up and the event loop.

#include <QApplication>
#include <QLockFile>
#include <QString>
#include <memory>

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

// Runs the application on an existing QApplication; returns the exit code.
// A second instance and a cancelled sheet selection end at once with 0.
int RunApplication(QApplication& app, AppState& state, Platform& platform,
                   const QString& lockPath = SingleInstance::DefaultLockPath());

}  // namespace tundrix
