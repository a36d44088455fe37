#pragma once

#include <QAbstractHttpServer>

namespace velmio::devserver {

class RequestPipeline;

// The socket side: turns each parsed request into an HttpRequest for the pipeline and
// writes its HttpReply back.
class HttpFrontend : public QAbstractHttpServer {
    Q_OBJECT
public:
    HttpFrontend(RequestPipeline& pipeline, QObject* parent = nullptr)
        : QAbstractHttpServer(parent)
        , pipeline_(pipeline) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    RequestPipeline& pipeline_;
};

} // namespace velmio::devserver
