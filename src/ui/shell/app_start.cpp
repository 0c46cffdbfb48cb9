#include "ui/shell/app_start.h"

#include <QDir>

#include "app/app_state.h"
#include "ui/common/platform.h"
#include "ui/shell/frmSystem.h"
#include "ui/shell/open_hand_off.h"

namespace tundrix {

QString SingleInstance::DefaultLockPath() {
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    return QDir::temp().filePath(QStringLiteral("tundrix-%1.lock").arg(user));
}

SingleInstance::SingleInstance(const QString& lockPath) : lock_(std::make_unique<QLockFile>(lockPath)) {
    lock_->setStaleLockTime(0);  // a lock is stale only when its process has gone
    first_ = lock_->tryLock(0);
}

int RunApplication(QApplication& app, AppState& state, Platform& platform, const LaunchRequest& request,
                   const InstancePlaces& places) {
    const QString socketPath = places.socketPath.isEmpty() ? DefaultHandOffSocketPath() : places.socketPath;
    SingleInstance instance(places.lockPath);
    if (!instance.IsFirst()) {
        // The running program takes the file, or comes to the front when
        // there is none (a person who starts it again is looking for it).
        if (request.file) {
            HandOffFile(socketPath, *request.file);
        } else {
            AskToComeToFront(socketPath);
        }
        return 0;
    }
    // Listening from the start: a file handed over during the title or the
    // sheet selection waits until the program is up.
    OpenRequestServer server(socketPath);
    frmSystem main(state, platform);
    server.onFileReceived = [&main](const std::string& path) { main.OpenHandedFile(path); };
    server.onRaise = [&main] { main.ComeToFront(); };
    if (!main.StartUp(request.file)) return 0;
    return app.exec();
}

}  // namespace tundrix
