/*
 * Turns URLs handed over by UrlHandoverServer into the result of the one pending wait. Each wait
 * takes a new ticket; finish settles only the ticket in m_pending, stores its result by ticket and
 * emits settled, and the waiting coroutine wakes on each settled until its own result is there.
 * Offers, timeouts and cancel all end a wait through finish.
 */
#include "services/auth/redirect_receiver.h"

#include "core/log.h"
#include "services/auth/url_handover_server.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

namespace velmio {

namespace {

constexpr LogTag log("[AuthService]");

} // namespace

RedirectReceiver::RedirectReceiver(QString socketName, QObject* parent)
    : QObject(parent)
    , m_server(new UrlHandoverServer(std::move(socketName), this)) {
    connect(m_server, &UrlHandoverServer::urlReceived, this, &RedirectReceiver::offer);
}

RedirectReceiver::~RedirectReceiver() = default;

const QString& RedirectReceiver::socketName() const {
    return m_server->name();
}

QCoro::Task<bool> RedirectReceiver::listen() {
    return m_server->listen();
}

bool RedirectReceiver::isListening() const {
    return m_server->isListening();
}

QCoro::Task<RedirectReceiver::Result> RedirectReceiver::wait(Accept accept,
                                                             std::chrono::milliseconds bound) {
    cancel();
    // Example: wait A holds ticket 1; a newer wait supersedes it and takes ticket 2, so when A's
    // timer fires later it calls finish(1), which returns without effect.
    const quint64 ticket = ++m_lastTicket;
    m_pending = ticket;
    m_accept = std::move(accept);
    QPointer<RedirectReceiver> self(this);

    if (!co_await m_server->listen()) {
        if (self)
            finish(ticket, {Outcome::Unavailable, {}});
    } else if (self) {
        QTimer::singleShot(bound, this, [this, ticket] {
            finish(ticket, {Outcome::TimedOut, {}});
        });
    }
    // Results are kept by ticket: a signal that fires while this waiter is not yet
    // listening cannot get lost.
    while (self && !m_results.contains(ticket))
        co_await qCoro(this, &RedirectReceiver::settled);
    // Destroyed while suspended: no stored result can be taken, so the wait reports superseded.
    if (!self)
        co_return Result{Outcome::Superseded, {}};
    co_return m_results.take(ticket);
}

void RedirectReceiver::cancel() {
    if (m_pending)
        finish(m_pending, {Outcome::Superseded, {}});
}

void RedirectReceiver::finish(quint64 ticket, Result result) {
    if (ticket != m_pending)
        return;
    m_pending = 0;
    m_accept = {};
    m_results.insert(ticket, std::move(result));
    Q_EMIT settled();
}

void RedirectReceiver::offer(const QUrl& url) {
    // A URL the accept function refuses leaves the wait pending.
    if (!m_pending || !m_accept || !m_accept(url)) {
        log(QStringLiteral("redirect ignored: nothing waits for it"));
        return;
    }
    finish(m_pending, {Outcome::Received, url});
}

} // namespace velmio
