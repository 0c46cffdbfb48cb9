/*
 * Runs a minimal HTTP/1.1 tile server on a port the OS picks on localhost, driven by the caller's
 * Qt event loop. Each request is parsed for z/x/y and the user agent, counted, then answered after
 * delayMs_ with a solid-colour PNG or a scripted fault. The public counters requests, mostAtOnce,
 * served and lastUserAgent let tests check what a client asked for; served gains only tiles
 * answered with a real image. Answers arrive through socket signals and timers, so nothing happens
 * unless the test spins the event loop.
 */
#pragma once
// A tile server of the test's own on a free local port (QTcpServer on the
// test's thread): tiles of one colour that says which tile it is
// (TileColour), made as they are asked for, and tiles that fail on purpose.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tiles/tile_math.h"

namespace tundrix::testing {

// Red holds the zoom, green and blue the column and row (mod 256).
inline QRgb TileColour(const TileKey& k) { return qRgb(40 + 10 * k.z, k.x & 0xff, k.y & 0xff); }

// Encodes a kTilePixels-square RGB32 image filled with TileColour(k) as PNG bytes, the body sent
// for a healthy tile and the size tests use as one tile's bytes.
inline QByteArray TilePng(const TileKey& k) {
    QImage image(kTilePixels, kTilePixels, QImage::Format_RGB32);
    image.fill(TileColour(k));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class TestTileServer {
public:
    enum class Fault { NotFound, Garbage, Oversized };

    TestTileServer() {
        server_ = std::make_unique<QTcpServer>();
        // Port 0 lets the OS choose a free port; UrlTemplate reads it back with serverPort().
        server_->listen(QHostAddress::LocalHost, 0);
        // All pending connections are drained in one pass, since one newConnection signal may
        // stand for several.
        QObject::connect(server_.get(), &QTcpServer::newConnection, server_.get(), [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) Serve(socket);
        });
    }
    // The template that reaches this server.
    std::string UrlTemplate() const {
        return "http://127.0.0.1:" + std::to_string(server_->serverPort()) + "/{z}/{x}/{y}.png";
    }
    void Stop() { server_->close(); }
    void SetFault(const TileKey& key, Fault fault) { faults_[key] = fault; }
    void SetDelay(int ms) { delayMs_ = ms; }

    int requests = 0;
    int mostAtOnce = 0;
    std::set<TileKey> served;
    QByteArray lastUserAgent;

private:
    void Serve(QTcpSocket* socket) {
        // Bytes are gathered per connection until the blank line that ends the headers; the shared
        // buffer lives as long as the readyRead lambda holding it.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            if (!buffer->contains("\r\n\r\n")) return;
            const QList<QByteArray> lines = buffer->split('\n');
            for (const QByteArray& l : lines)
                if (l.toLower().startsWith("user-agent:")) lastUserAgent = l.mid(11).trimmed();
            // The request line, e.g. GET /13/7301/2990.png HTTP/1.1, splits on spaces and then
            // slashes, so path[1..3] give z, x and y once the extension is cut; any missing part
            // reads as 0.
            const QList<QByteArray> parts = lines.value(0).split(' ');
            const QList<QByteArray> path = parts.value(1).split('/');
            buffer->clear();
            ++requests;
            // open_ counts requests whose answer is still pending, so mostAtOnce holds the largest
            // number open together.
            mostAtOnce = std::max(mostAtOnce, ++open_);
            TileKey key{path.value(1).toInt(), path.value(2).toInt(), path.value(3).split('.').value(0).toInt()};
            // The timer takes the socket as its context, so if the socket is deleted first the
            // answer is never run.
            QTimer::singleShot(delayMs_, socket, [this, socket, key] {
                --open_;
                Answer(socket, key);
            });
        });
    }
    void Answer(QTcpSocket* socket, const TileKey& key) {
        QByteArray status = "200 OK", body;
        const auto fault = faults_.find(key);
        if (fault == faults_.end()) {
            body = TilePng(key);
            served.insert(key);
        } else if (fault->second == Fault::NotFound) {
            status = "404 Not Found";
            body = "no such tile";
        } else if (fault->second == Fault::Garbage) {
            body = QByteArray(3000, 'g');
        } else {
            // Oversized sends a valid PNG followed by 5 MiB of zero bytes in one body.
            body = TilePng(key) + QByteArray(5 * 1024 * 1024, '\0');
        }
        // Content-Length and Connection: close mark where the body ends; Content-Type says PNG
        // even for the 404 and garbage bodies.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: image/png\r\nCache-Control: max-age=3600\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    std::map<TileKey, Fault> faults_;
    int delayMs_ = 0;
    int open_ = 0;
};

}  // namespace tundrix::testing
