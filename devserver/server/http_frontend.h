#pragma once

#include "server/body_budget.h"
#include "server/http_connection.h"
#include "server/http_limits.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class QTcpServer;

namespace velmio::devserver {

class RequestPipeline;

// The socket side: accepts connections within a cap (in all and per client address), hands
// each to an HttpConnection that parses its requests for the pipeline, shares one budget for
// the bodies being read among them, and backs off (instead of spinning) when the system
// refuses new connections, for instance when file handles run out.
class HttpFrontend : public QObject {
    Q_OBJECT
public:
    HttpFrontend(RequestPipeline& pipeline, const HttpLimits& limits, QObject* parent = nullptr);
    ~HttpFrontend() override;

    // Returns the port, or 0 when listening failed.
    quint16 listen(const QHostAddress& address, quint16 port);

private:
    void onNewConnection();
    void onAcceptError();
    void turnAway(QTcpSocket* socket);

    HttpLimits limits_;
    int cap_; // open connections at most: the configured bound within the file handles
    HttpHandlers handlers_;
    BodyBudget budget_;
    QHash<QHostAddress, int> openByAddress_;
    QTcpServer* server_;
    QTimer resumeTimer_;
    int open_ = 0;
};

} // namespace velmio::devserver
