/*
 * Keeps the program to one run per user through a lock file, then lets the main window run
 * start-up on the shared state and enters the event loop. The lock object lives on the stack of
 * RunApplication, so the lock is held until the event loop returns.
 */
#include "shell/ui/app_start.h"

#include <QDir>

#include "app/app_state.h"
#include "shell/ui/frmSystem.h"
#include "base/ui/platform.h"

namespace tundrix {

QString SingleInstance::DefaultLockPath() {
    // With USER unset the name falls back to "user", and all such runs share one lock.
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    return QDir::temp().filePath(QStringLiteral("tundrix-%1.lock").arg(user));
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0);  // a lock is stale only when its process has gone
    // A timeout of 0 does not wait: a lock already held makes this instance not first.
    first_ = lock_->tryLock(0);
}

int RunApplication(QApplication& app, AppState& state, Platform& platform, const QString& lockPath) {
    SingleInstance instance(lockPath);
    // A second instance returns 0 before any window exists.
    if (!instance.IsFirst()) return 0;
    frmSystem main(state, platform);
    if (!main.StartUp()) return 0;
    return app.exec();
}

}  // namespace tundrix
