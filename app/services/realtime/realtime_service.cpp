#include "services/realtime/realtime_service.h"

#include "core/fire_and_forget.h"
#include "core/log.h"
#include "core/log_text.h"
#include "services/platform/device_id.h"
#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_error.h"
#include "services/realtime/realtime_greeting.h"
#include "services/realtime/tls_warmup.h"

#include <QCoroSignal>
#include <QWebSocket>

namespace velmio {

namespace {

const LogTag rtLog("[Realtime]");

const QString greetingTimeoutMessage = QStringLiteral("Reverb connection_established timeout");
constexpr auto closeWaitBound = std::chrono::milliseconds(2'000);

QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

RealtimeService::RealtimeService(AppConfig config, ApiClient* api, TokenStorage* tokens,
                                 RealtimeTimings timings, QObject* parent)
    : RealtimeService(std::move(config), channelAuthThroughApi(api, tokens), std::move(timings),
                      parent) {}

RealtimeService::RealtimeService(AppConfig config, ChannelAuthRequest authRequest,
                                 RealtimeTimings timings, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_authRequest(std::move(authRequest))
    , m_timings(std::move(timings))
    , m_presence([this](bool announce) { emitAwayUsers(announce); })
    , m_typingRechecks(m_timings.typingRecheck,
                       [this](qint64 room) { Q_EMIT typingChanged(room); }) {
    qRegisterMetaType<velmio::RealtimeEvent>();
    connect(&m_ping, &QTimer::timeout, this, [this] { send(PusherOutgoingFrame::ping()); });
}

// Waiters of a pending attempt hold the greeting; its time limit resumes them later, and
// they find the service gone.
RealtimeService::~RealtimeService() = default;

QUrl RealtimeService::socketUrl() const {
    return QUrl(m_config.realtimeScheme + QStringLiteral("://") + m_config.realtimeHost +
                QLatin1Char(':') + QString::number(m_config.realtimePort) +
                QStringLiteral("/app/") + m_config.realtimeAppKey +
                QStringLiteral("?protocol=7&client=") + m_config.realtimeClientName +
                QStringLiteral("&version=1.0.0&flash=false"));
}

QCoro::Task<RealtimeSubscription> RealtimeService::subscribeRoom(qint64 roomId) {
    return subscribeHeld(RealtimeChannels::room(roomId));
}

QCoro::Task<RealtimeSubscription> RealtimeService::subscribeUser(qint64 userId) {
    return subscribeHeld(RealtimeChannels::user(userId));
}

QCoro::Task<RealtimeSubscription> RealtimeService::subscribeOnline() {
    QPointer self(this);
    RealtimeSubscription subscription = co_await subscribeHeld(RealtimeChannels::online());
    if (self)
        QTimer::singleShot(m_timings.statusDelay, this, [this] { broadcastMyStatus(); });
    co_return subscription;
}

QCoro::Task<> RealtimeService::unsubscribeRoom(RealtimeSubscription subscription) {
    subscription.reset();
    co_return;
}

QCoro::Task<> RealtimeService::unsubscribeUser(RealtimeSubscription subscription) {
    subscription.reset();
    co_return;
}

RealtimeSubscription RealtimeService::hold(const QString& channel) {
    if (m_holds[channel]++ == 0)
        m_heldOrder.append(channel);
    return RealtimeSubscription(this, channel);
}

void RealtimeService::release(const QString& channel) {
    auto it = m_holds.find(channel);
    if (it == m_holds.end() || --it.value() > 0)
        return;
    m_holds.erase(it);
    m_heldOrder.removeOne(channel);
    unsubscribeChannel(channel);
}

QCoro::Task<RealtimeSubscription> RealtimeService::subscribeHeld(QString channel) {
    // The hold is taken before any wait, so a caller that drops it meanwhile is counted.
    RealtimeSubscription subscription = hold(channel);
    co_await subscribeChannel(channel);
    co_return subscription;
}

QCoro::Task<> RealtimeService::ensureConnected() {
    if (m_socketId)
        co_return;
    if (m_connecting) {
        // Join the attempt under way and share its outcome.
        if (auto greeting = m_greeting)
            co_await greeting->wait();
        co_return;
    }

    m_connecting = true;
    auto greeting = std::make_shared<RealtimeGreeting>();
    m_greeting = greeting;
    QPointer self(this);
    try {
        // Constructing the socket needs the TLS backend, which loads on a worker thread.
        co_await TlsWarmup::ready();
        if (!self || m_stopped)
            throw RealtimeError(QStringLiteral("disconnected"));
        openSocket();
        greeting->failAfter(m_timings.greetingTimeout, greetingTimeoutMessage);
        co_await greeting->wait();
        if (!self)
            throw RealtimeError(QStringLiteral("realtime service destroyed"));
        startPing();
        m_connecting = false;
    } catch (const std::exception& e) {
        if (self) {
            rtLog(QStringLiteral("connect failed: ") + errorText(e));
            greeting->fail(errorText(e));
            m_connecting = false;
            // A socket that never greeted is of no use; close it rather than leave it open.
            if (!m_socketId)
                abandonSocket();
        }
        throw;
    }
}

void RealtimeService::openSocket() {
    abandonSocket();
    const QUrl url = socketUrl();
    rtLog(QStringLiteral("connecting to ") + url.toString());
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageBytes);
    const int generation = ++m_socketGeneration;
    m_socket = socket;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, generation](const QString& t) {
        if (generation == m_socketGeneration)
            handleFrame(t);
    });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, generation](const QByteArray& bytes) {
                if (generation == m_socketGeneration)
                    handleFrame(QString::fromUtf8(bytes));
            });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, generation, socket](QAbstractSocket::SocketError) {
                rtLog(QStringLiteral("socket error: ") + socket->errorString());
                scheduleReconnect(generation);
            });
    connect(socket, &QWebSocket::disconnected, this, [this, generation, socket] {
        if (socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData)
            rtLog(QStringLiteral("closed with 1009, message over %1 bytes: ")
                      .arg(maxIncomingMessageBytes) +
                  logtext::outside(socket->closeReason()));
        rtLog(QStringLiteral("socket closed"));
        scheduleReconnect(generation);
    });
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->open(url);
}

void RealtimeService::abandonSocket() {
    if (!m_socket)
        return;
    QWebSocket* socket = m_socket;
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void RealtimeService::startPing() {
    m_ping.stop();
    m_ping.start(m_timings.pingInterval);
}

void RealtimeService::send(const PusherOutgoingFrame& frame) {
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    const QString text = frame.toJson();
    if (m_socket->sendTextMessage(text) != text.toUtf8().size())
        rtLog(QStringLiteral("send failed: ") + m_socket->errorString());
}

QCoro::Task<std::optional<ChannelAuthorization>> RealtimeService::authForChannel(QString channel) {
    if (!m_socketId)
        co_return std::nullopt;
    QPointer self(this);
    std::optional<QJsonValue> body;
    try {
        body = co_await m_authRequest(*m_socketId, channel);
    } catch (const std::exception& e) {
        if (self)
            rtLog(QStringLiteral("auth POST failed for ") + channel + QStringLiteral(": ") +
                  errorText(e));
        co_return std::nullopt;
    }
    if (!self || !body)
        co_return std::nullopt;
    auto authorization = ChannelAuthorization::fromAnswer(*body);
    if (!authorization)
        rtLog(QStringLiteral("auth response unexpected: ") + pusherText(*body));
    co_return authorization;
}

QCoro::Task<> RealtimeService::subscribeChannel(QString channel) {
    // A session that ended stays ended: no socket is opened for it again.
    if (m_stopped || m_subscribed.contains(channel))
        co_return;
    // Enters the set before any wait, so a second call meanwhile does nothing.
    m_subscribed.append(channel);
    const quint64 attempt = ++m_attemptSerial;
    m_attempts.insert(channel, attempt);
    QPointer self(this);
    const auto current = [&] { return self && m_attempts.value(channel) == attempt; };
    try {
        co_await ensureConnected();
        if (!current())
            co_return;
        const auto authorization = co_await authForChannel(channel);
        if (!current())
            co_return;
        if (!authorization) {
            rtLog(QStringLiteral("could not authorize ") + channel +
                  QStringLiteral(", skip subscribe"));
            m_subscribed.removeOne(channel);
            m_attempts.remove(channel);
            co_return;
        }
        send(PusherOutgoingFrame::subscribe(channel, authorization->auth,
                                            authorization->channelData));
    } catch (const std::exception& e) {
        if (!current())
            co_return;
        m_subscribed.removeOne(channel);
        m_attempts.remove(channel);
        rtLog(QStringLiteral("subscribe error for ") + channel + QStringLiteral(": ") +
              errorText(e));
    }
}

void RealtimeService::unsubscribeChannel(const QString& channel) {
    m_attempts.remove(channel);
    if (m_subscribed.removeOne(channel))
        send(PusherOutgoingFrame::unsubscribe(channel));
}

void RealtimeService::scheduleReconnect(int generation) {
    // A socket that a newer one has replaced speaks for a connection given up already.
    if (m_stopped || generation != m_socketGeneration)
        return;
    m_socket = nullptr; // it deletes itself once closed
    const bool wasConnected = m_socketId.has_value();
    m_socketId.reset();
    m_ping.stop();
    if (wasConnected)
        Q_EMIT connectionChanged(false);
    m_subscribed.clear();
    m_attempts.clear();
    // An error and the end of the same socket ask for one attempt, not two.
    if (!m_reconnectPending)
        retryReconnect();
    // A socket that ends before its greeting fails the attempt now, not at the greeting's
    // time limit, so a server that turns connections away is tried again at the usual pace.
    if (m_connecting) {
        if (auto greeting = m_greeting)
            greeting->fail(QStringLiteral("connection closed before the greeting"));
    }
}

void RealtimeService::retryReconnect() {
    m_reconnectPending = true;
    QTimer::singleShot(m_timings.reconnectDelay, this, [this] {
        m_reconnectPending = false;
        if (!m_stopped)
            fireAndForget(reconnect(), rtLog);
    });
}

QCoro::Task<> RealtimeService::reconnect() {
    QPointer self(this);
    try {
        co_await ensureConnected();
    } catch (const std::exception&) {
        // Logged by the attempt. The server is still out of reach: try again after the same
        // delay while channels are held, or they would be lost until someone subscribes anew.
        if (self && !m_stopped && !m_heldOrder.isEmpty() && !m_reconnectPending)
            retryReconnect();
        co_return;
    }
    // Exactly the channels held now: one given up meanwhile is not taken again.
    const QStringList channels = m_heldOrder;
    for (const QString& channel : channels) {
        if (!self || m_stopped)
            co_return;
        if (m_holds.contains(channel))
            co_await subscribeChannel(channel);
    }
    if (self && !m_stopped)
        Q_EMIT resubscribed();
}

QCoro::Task<> RealtimeService::disconnect() {
    QPointer self(this);
    m_stopped = true;
    m_ping.stop();
    for (const QString& channel : std::as_const(m_subscribed))
        send(PusherOutgoingFrame::unsubscribe(channel));
    m_subscribed.clear();
    m_attempts.clear();

    QPointer<QWebSocket> socket = m_socket;
    m_socket = nullptr;
    m_socketId.reset();
    ++m_socketGeneration; // stop listening to the old socket
    // An attempt under way ends now, and with it whoever waits for it: nothing connects again.
    if (auto greeting = m_greeting)
        greeting->fail(QStringLiteral("disconnected"));
    if (socket) {
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->close();
        // The closing handshake may finish at once; otherwise wait for it, within a bound.
        if (socket && socket->state() != QAbstractSocket::UnconnectedState)
            co_await qCoro(socket.data(), &QWebSocket::disconnected, closeWaitBound);
        if (!self)
            co_return;
        if (socket)
            socket->deleteLater();
    }
    if (!m_eventsClosed) {
        m_eventsClosed = true;
        Q_EMIT streamsClosed();
    }
}

QString RealtimeService::myDeviceId() {
    if (!m_myDeviceId)
        m_myDeviceId = newRunDeviceId();
    return *m_myDeviceId;
}

void RealtimeService::setUserId(qint64 userId) {
    m_userId = userId;
}

} // namespace velmio
