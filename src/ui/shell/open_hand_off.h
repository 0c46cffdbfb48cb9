#pragma once
// The hand-off of a project file from a second start to the program already
// running, over a local socket that only the same user can reach. The
// running program listens; a second start that names a file sends its path
// (app/launch.h), waits briefly for the answer and ends.

#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace tundrix {

// The socket in the user's runtime folder (XDG_RUNTIME_DIR, which only the
// user can enter), else in Qt's per-user fallback for it.
QString DefaultHandOffSocketPath();

// The running program's side. Each connection must come from this user and
// bring one whole message within a few seconds; it is answered and closed.
class OpenRequestServer : public QObject {
    Q_OBJECT
public:
    // Listens at `socketPath`, first removing what a program that ended
    // without cleaning up left there: call it only while holding the
    // one-instance lock.
    explicit OpenRequestServer(const QString& socketPath, QObject* parent = nullptr);
    ~OpenRequestServer() override;

    bool Listening() const;
    // A regular file was handed over (its absolute path); set before any
    // event loop runs.
    std::function<void(const std::string&)> onFileReceived;
    // A second start without a file asked the program to come to the front.
    std::function<void()> onRaise;

    // How long a connection may take to bring its message.
    static constexpr int kReadTimeoutMs = 3000;
    // More connections at once than this are turned away.
    static constexpr int kMaxConnections = 4;

private:
    void Accept();
    void Answer(QLocalSocket* socket, bool accepted);

    QLocalServer* server_;
    int open_ = 0;
};

enum class HandOffResult {
    Accepted,   // the running program took the file
    Refused,    // it answered, but will not open it
    NoAnswer,   // no socket, not this user's, or no answer in time
    NotSent,    // the path cannot travel in the message
};

// The second start's side: connects (trying again for a moment, in case the
// running program has not begun to listen yet), sends `path` and waits for
// the answer. Blocks; needs no event loop.
HandOffResult HandOffFile(const QString& socketPath, const std::string& path, int connectMs = 2000,
                          int answerMs = 5000);
// The same for a second start without a file: the running program comes to
// the front.
HandOffResult AskToComeToFront(const QString& socketPath, int connectMs = 2000, int answerMs = 5000);

}  // namespace tundrix
