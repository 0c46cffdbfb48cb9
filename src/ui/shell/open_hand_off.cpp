/*
 * Carries a file path or a raise request from a second start to the running program over a
 * QLocalSocket. The running side's OpenRequestServer accepts up to kMaxConnections connections
 * from the same user, feeds each one's bytes to an OpenRequestReader until it is complete or
 * refused, writes a one-line answer and disconnects; the file or raise callback runs afterwards
 * from the event loop. The sending side, SendMessage, blocks: it retries connecting until its time
 * runs out, checks that the peer is the same user, writes the message and reads one short line
 * back, which it maps to a HandOffResult.
 */
#include "ui/shell/open_hand_off.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <memory>

#include "app/launch.h"

namespace tundrix {

namespace {

// Whether the process at the other end of a local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
#ifdef SO_PEERCRED
    // SO_PEERCRED fills in the credentials of the process at the other end; a failed call, a bad
    // descriptor or a reply of the wrong size counts as another user.
    ucred cred{};
    socklen_t size = sizeof cred;
    if (descriptor < 0 || ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 ||
        size != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
#else
    (void)descriptor;
    return true;  // the socket's own permissions keep other users out
#endif
}

// Milliseconds left of a budget, never negative: 2000 with 2300 elapsed gives 0, not -300, which
// the Qt wait calls would take as no time limit at all.
int Remaining(const QElapsedTimer& clock, int totalMs) {
    return std::max(0, totalMs - static_cast<int>(clock.elapsed()));
}

}  // namespace

QString DefaultHandOffSocketPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder the temporary folder is used; the user name in the file name keeps
    // users' sockets apart, and a missing USER gives the name "user".
    if (folder.isEmpty()) folder = QDir::tempPath();
    const QString user = qEnvironmentVariable("USER", QStringLiteral("user"));
    return QDir(folder).filePath(QStringLiteral("tundrix-%1.socket").arg(user));
}

OpenRequestServer::OpenRequestServer(const QString& socketPath, QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
    // The lock is ours, so a socket found here is left from a run that ended
    // without removing it.
    QLocalServer::removeServer(socketPath);
    // UserAccessOption restricts the socket file to this user; PeerIsThisUser checks each
    // connection again.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->setMaxPendingConnections(kMaxConnections);
    // If listening fails no connection is ever taken, which Listening() reports.
    if (server_->listen(socketPath)) connect(server_, &QLocalServer::newConnection, this, &OpenRequestServer::Accept);
}

OpenRequestServer::~OpenRequestServer() { server_->close(); }

bool OpenRequestServer::Listening() const { return server_->isListening(); }

void OpenRequestServer::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // Over the limit or from another user: dropped at once, nothing read and no answer.
        if (open_ >= kMaxConnections || !PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++open_;
        // The count falls only when the socket object is deleted, which the disconnected
        // connection below arranges.
        connect(socket, &QObject::destroyed, this, [this] { --open_; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Qt buffers at most one byte past the largest message for this socket.
        socket->setReadBufferSize(OpenRequestReader::kMaxMessage + 1);
        // Shared by the copies of the lambda, so the parsing state lasts across readyRead calls.
        auto reader = std::make_shared<OpenRequestReader>();
        const auto read = [this, socket, reader] {
            // Reads only while the reader needs more; bytes after a complete or refused message
            // are left unread.
            while (reader->Current() == OpenRequestReader::State::NeedMore && socket->bytesAvailable() > 0) {
                const QByteArray bytes = socket->read(static_cast<qint64>(OpenRequestReader::kMaxMessage) + 1);
                reader->Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            }
            switch (reader->Current()) {
                case OpenRequestReader::State::NeedMore: return;
                case OpenRequestReader::State::Refused: Answer(socket, false); return;
                case OpenRequestReader::State::Complete: break;
            }
            if (reader->IsRaise()) {
                Answer(socket, true);
                if (onRaise)
                    QTimer::singleShot(0, this, [this] {
                        if (onRaise) onRaise();
                    });
                return;
            }
            const std::string path = reader->Path();
            // The path is checked here and refused before any callback sees it.
            const bool accepted = IsOpenableHandedFile(path);
            Answer(socket, accepted);
            // Opened once this connection's work is done, never inside it.
            if (accepted && onFileReceived)
                QTimer::singleShot(0, this, [this, path] {
                    if (onFileReceived) onFileReceived(path);
                });
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        // A connection that does not bring its message in time is dropped.
        QTimer::singleShot(kReadTimeoutMs, socket, [socket] { socket->abort(); });
        // Bytes that came before readyRead was connected would otherwise wait for the next
        // arrival.
        if (socket->bytesAvailable() > 0) read();
    }
}

void OpenRequestServer::Answer(QLocalSocket* socket, bool accepted) {
    const std::string_view answer = accepted ? kOpenAccepted : kOpenRefused;
    // Once an answer is decided, further bytes from the peer are no longer parsed.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->write(answer.data(), static_cast<qint64>(answer.size()));
    socket->flush();
    socket->disconnectFromServer();  // once the answer is through
}

namespace {

// Sends one message to the running program and reads its one-line answer.
HandOffResult SendMessage(const QString& socketPath, const std::string& message, int connectMs, int answerMs) {
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Retries, pausing at most 100 ms between tries, until connectMs is spent, covering a
        // program that has not begun to listen.
        socket.connectToServer(socketPath);
        if (socket.waitForConnected(Remaining(clock, connectMs))) break;
        socket.abort();
        if (Remaining(clock, connectMs) == 0) return HandOffResult::NoAnswer;
        QThread::msleep(static_cast<unsigned long>(std::min(100, Remaining(clock, connectMs))));
    }
    // A socket another user put in our place hears nothing from us.
    if (!PeerIsThisUser(socket.socketDescriptor())) {
        socket.abort();
        return HandOffResult::NoAnswer;
    }
    socket.write(message.data(), static_cast<qint64>(message.size()));
    // The answer budget starts after connecting, so a slow connect does not shorten it.
    clock.restart();
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(clock, answerMs))) return HandOffResult::NoAnswer;
    }
    while (!socket.canReadLine()) {
        // More than 8 bytes without a newline is given up on at once rather than waited out.
        if (socket.bytesAvailable() > 8 || !socket.waitForReadyRead(Remaining(clock, answerMs)))
            return HandOffResult::NoAnswer;
    }
    // At most 8 bytes are taken and compared whole with the two answers; anything else is
    // NoAnswer.
    const QByteArray line = socket.readLine(8);
    socket.disconnectFromServer();
    if (line.toStdString() == kOpenAccepted) return HandOffResult::Accepted;
    if (line.toStdString() == kOpenRefused) return HandOffResult::Refused;
    return HandOffResult::NoAnswer;
}

}  // namespace

HandOffResult HandOffFile(const QString& socketPath, const std::string& path, int connectMs, int answerMs) {
    const std::string message = EncodeOpenRequest(path);
    // An empty encoding means the path cannot be sent, so nothing is connected.
    if (message.empty()) return HandOffResult::NotSent;
    return SendMessage(socketPath, message, connectMs, answerMs);
}

HandOffResult AskToComeToFront(const QString& socketPath, int connectMs, int answerMs) {
    return SendMessage(socketPath, std::string(kRaiseRequest), connectMs, answerMs);
}

}  // namespace tundrix
