#pragma once

#include "config/app_config.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace velmio {

// The receiving end of the URL hand-over: the browser starts `velmio URL` for our
// redirects, and that short-lived process passes the URL here over a local socket.
// One line per connection: the URL in UTF-8 and "\n"; the answer is "ok\n".
class UrlHandoverServer : public QObject {
    Q_OBJECT
public:
    // A per-user socket in the runtime folder, named after the application identifier.
    static QString defaultName(const AppConfig& config);

    explicit UrlHandoverServer(QString name, QObject* parent = nullptr);
    ~UrlHandoverServer() override;

    const QString& name() const { return m_name; }
    bool isListening() const;

    // Takes the name. A socket left behind by a process that is gone is replaced; false
    // when a running program holds it.
    QCoro::Task<bool> listen();

Q_SIGNALS:
    void urlReceived(QUrl url);

private:
    void acceptPending();
    void readLine(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server;
};

} // namespace velmio
