#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>

namespace velmio {

class UrlHandoverServer;

// Waits for the browser's redirect back into the program. One wait at a time: a newer
// wait ends the older one as superseded. URLs nobody waits for, or that the waiter does
// not accept, are dropped.
class RedirectReceiver : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Received, Superseded, TimedOut, Unavailable };
    struct Result {
        Outcome outcome = Outcome::Unavailable;
        QUrl url;
    };
    using Accept = std::function<bool(const QUrl&)>;

    explicit RedirectReceiver(QString socketName, QObject* parent = nullptr);
    ~RedirectReceiver() override;

    // Takes the hand-over name; false when another running program holds it.
    QCoro::Task<bool> listen();

    // Registers at once when already listening, so a redirect cannot slip past.
    QCoro::Task<Result> wait(Accept accept, std::chrono::milliseconds bound);

    // Ends the current wait, if any, as superseded.
    void cancel();

    const QString& socketName() const;
    bool isListening() const;

Q_SIGNALS:
    void settled();

private:
    void finish(quint64 ticket, Result result);
    void offer(const QUrl& url);

    UrlHandoverServer* m_server;
    quint64 m_lastTicket = 0;
    quint64 m_pending = 0;
    Accept m_accept;
    QHash<quint64, Result> m_results;
};

} // namespace velmio
