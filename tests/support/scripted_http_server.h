#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <deque>

class QTcpSocket;

namespace velmio::test {

// One request as the server received it.
struct RecordedRequest {
    struct FormPart {
        QByteArray name;
        QByteArray fileName; // empty for a text field
        QByteArray contentType;
        QByteArray body;
    };

    QByteArray method;
    QString path; // percent-encoded, as sent
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    QJsonObject json() const;
    // The parts of a multipart/form-data body, in order.
    QList<FormPart> formParts() const;
};

// What the server does with the next request.
struct ScriptedResponse {
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    bool answers = true;                // false: read the request and never answer
    std::chrono::milliseconds delay{0}; // wait this long before answering
    // Extra header lines (Location, …).
    QList<QPair<QByteArray, QByteArray>> headers;
    // Nonzero: the body goes out one byte per interval, after the head.
    std::chrono::milliseconds dripInterval{0};
    // False: no Content-Length; the body ends when the connection closes.
    bool declaresLength = true;

    static ScriptedResponse json(const QJsonObject& object, int status = 200);
    static ScriptedResponse text(const QByteArray& text, int status);
    static ScriptedResponse never();
};

// A small HTTP/1.1 server on a free loopback port that records every request and answers
// each with the next scripted response (200 "{}" when none is left).
class ScriptedHttpServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedHttpServer(QObject* parent = nullptr);
    ~ScriptedHttpServer() override;

    bool listen(int backlog = 50);
    QUrl baseUrl() const;

    void enqueue(ScriptedResponse response) { m_script.push_back(std::move(response)); }
    const QList<RecordedRequest>& requests() const { return m_requests; }
    RecordedRequest last() const {
        return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last();
    }
    bool waitForRequests(int count, std::chrono::milliseconds bound = std::chrono::seconds(5));

    // Stops accepting and fills the listen queue, so that new connections never complete.
    bool stallConnections();

Q_SIGNALS:
    void requestReceived();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void answer(QTcpSocket* socket, const ScriptedResponse& response);

    QTcpServer m_server;
    std::deque<ScriptedResponse> m_script;
    QList<RecordedRequest> m_requests;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<QObject*> m_fillers;
};

} // namespace velmio::test
