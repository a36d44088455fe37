/*
 * Implements a raw WebSocket server on QTcpServer that does the handshake by hand and greets each
 * connection with a connection_established frame. It decodes the masked frames the client sends,
 * and once the first connection has sent a text frame, it pours an oversized text message into it.
 * Each connection keeps its own byte buffer and upgraded flag, shared with its readyRead handler.
 * readFrames consumes whole frames from that buffer, counts text frames per connection index and
 * records close codes. The flood starts at most once per server and is paced by bytesWritten, so
 * it writes only as fast as the socket drains.
 */
#include "flooding_websocket_server.h"

#include <QCryptographicHash>
#include <QHash>
#include <QTcpSocket>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace velmio::test {

namespace {

// Write-queue ceiling: pumping pauses while 256 KiB or more still waits to be sent.
constexpr qint64 piece = 256 * 1024;
// For example, 268435456 bytes split this way give 4473 full frames and a last one of 55456 bytes.
constexpr qint64 fragmentBytes = 60'000; // fits the 16-bit length form

// A server frame (never masked) of `opcode` with the given final bit and payload length.
QByteArray frameHead(quint8 opcode, bool final, quint64 length) {
    QByteArray head;
    head.append(char((final ? 0x80 : 0x00) | opcode));
    // Lengths below 126 fit in the second byte. 60000 becomes 126 then 0xEA 0x60. 268435456
    // becomes 127 then eight big-endian bytes.
    if (length < 126) {
        head.append(char(length));
    } else if (length <= 0xffff) {
        head.append(char(126));
        head.append(char(length >> 8)).append(char(length & 0xff));
    } else {
        head.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            head.append(char((length >> shift) & 0xff));
    }
    return head;
}

QByteArray textFrame(const QByteArray& text) {
    return frameHead(0x1, true, quint64(text.size())) + text;
}

// The handshake reply value is the Base64 of the SHA-1 of the client's key joined with the fixed
// GUID that the WebSocket standard defines.
QByteArray acceptKey(const QByteArray& key) {
    return QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                    QCryptographicHash::Sha1)
        .toBase64();
}

} // namespace

FloodingWebSocketServer::FloodingWebSocketServer(Flood flood, qint64 totalBytes, QObject* parent)
    : QObject(parent)
    , m_flood(flood)
    , m_total(totalBytes) {
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &FloodingWebSocketServer::onNewConnection);
}

void FloodingWebSocketServer::onNewConnection() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // The index is zero-based: the first connection is 0, is greeted with socket id 1.1, and
        // is the only one that can start the flood.
        const int connection = m_connectionCount++;
        m_textFrames.append(0);
        auto buffer = std::make_shared<QByteArray>();
        auto upgraded = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::readyRead, this, [=, this] {
            *buffer += socket->readAll();
            // The request may arrive in pieces, so nothing happens until the blank line that ends
            // its headers is buffered.
            if (!*upgraded) {
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                QByteArray key;
                for (const QByteArray& line : buffer->left(end).split('\n')) {
                    // Header names are matched case-insensitively, and the key is the trimmed text
                    // after the first colon.
                    if (line.toLower().startsWith("sec-websocket-key:"))
                        key = line.mid(line.indexOf(':') + 1).trimmed();
                }
                // Drops the request so that only frames sent right after it remain for readFrames.
                buffer->remove(0, end + 4);
                *upgraded = true;
                socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                              acceptKey(key) + "\r\n\r\n");
                socket->write(textFrame(
                    QByteArrayLiteral(R"({"event":"pusher:connection_established","data":)"
                                      R"("{\"socket_id\":\"1.)") +
                    QByteArray::number(connection + 1) +
                    QByteArrayLiteral(R"(\",\"activity_timeout\":30}"})")));
            }
            readFrames(*buffer, connection, socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Client frames are masked; only their kind matters here, and a close frame's code.
void FloodingWebSocketServer::readFrames(QByteArray& buffer, int connection, QTcpSocket* socket) {
    for (;;) {
        if (buffer.size() < 2)
            return;
        const quint8 opcode = quint8(buffer[0]) & 0x0f;
        quint64 length = quint8(buffer[1]) & 0x7f;
        qsizetype at = 2;
        if (length == 126) {
            if (buffer.size() < 4)
                return;
            length = qFromBigEndian<quint16>(buffer.constData() + 2);
            at = 4;
        } else if (length == 127) {
            if (buffer.size() < 10)
                return;
            length = qFromBigEndian<quint64>(buffer.constData() + 2);
            at = 10;
        }
        // Waits until the whole frame is buffered: header, the four-byte mask this reader assumes
        // on every client frame, and the payload. For example, a 5-byte text frame needs 2 + 4 + 5
        // = 11 bytes.
        if (quint64(buffer.size()) < at + 4 + length)
            return;
        QByteArray payload = buffer.mid(at + 4, qsizetype(length));
        for (qsizetype i = 0; i < payload.size(); ++i)
            payload[i] = char(payload[i] ^ buffer[at + i % 4]);
        buffer.remove(0, at + 4 + qsizetype(length));
        if (opcode == 0x8) {
            // A close payload starts with its big-endian status code, and a close with an empty
            // payload is recorded as 0.
            m_closeCodes.append(payload.size() >= 2 ? qFromBigEndian<quint16>(payload.constData())
                                                    : 0);
        } else if (opcode == 0x1) {
            ++m_textFrames[connection];
            // Only text frames on connection 0 can trigger the flood, and m_flooding stays set
            // afterwards, so later frames never restart it.
            if (connection == 0 && !m_flooding)
                startFlood(socket);
        }
    }
}

// Writes only while little is queued, so what counts as flooded is what the connection took.
void FloodingWebSocketServer::startFlood(QTcpSocket* socket) {
    m_flooding = true;
    auto left = std::make_shared<qint64>(m_total);
    if (m_flood == Flood::OneFrame)
        socket->write(frameHead(0x1, true, quint64(m_total)));
    auto pump = [this, socket, left] {
        // The pump runs again on every bytesWritten. Only a call made before anything was written
        // sends the text opcode, and every later fragment is a continuation.
        bool first = *left == m_total;
        while (*left > 0 && socket->state() == QAbstractSocket::ConnectedState &&
               socket->bytesToWrite() < piece) {
            if (m_flood == Flood::OneFrame) {
                const qint64 size = std::min(piece, *left);
                socket->write(QByteArray(size, 'x'));
                *left -= size;
                m_flooded += size;
                continue;
            }
            const qint64 size = std::min(fragmentBytes, *left);
            *left -= size;
            // The final bit is set only on the fragment that brings the remaining count to zero.
            socket->write(frameHead(first ? 0x1 : 0x0, *left == 0, quint64(size)) +
                          QByteArray(size, 'x'));
            // Counts payload bytes only, not frame headers.
            m_flooded += size;
            first = false;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, pump);
    pump();
}

} // namespace velmio::test
