#include "services/realtime/realtime_service.h"

#include "core/fire_and_forget.h"
#include "core/log.h"
#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_error.h"
#include "services/realtime/realtime_greeting.h"

#include <QCoroSignal>
#include <QRandomGenerator>
#include <QWebSocket>

#include <array>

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

QCoro::Task<> RealtimeService::subscribeRoom(qint64 roomId) {
    return subscribe(QStringLiteral("private-room.") + QString::number(roomId));
}

QCoro::Task<> RealtimeService::unsubscribeRoom(qint64 roomId) {
    return unsubscribe(QStringLiteral("private-room.") + QString::number(roomId));
}

QCoro::Task<> RealtimeService::subscribeUser(qint64 userId) {
    return subscribe(QStringLiteral("private-user.") + QString::number(userId));
}

QCoro::Task<> RealtimeService::unsubscribeUser(qint64 userId) {
    return unsubscribe(QStringLiteral("private-user.") + QString::number(userId));
}

QCoro::Task<> RealtimeService::subscribeOnline() {
    QPointer self(this);
    co_await subscribe(QStringLiteral("presence-online"));
    if (!self)
        co_return;
    QTimer::singleShot(m_timings.statusDelay, this, [this] { broadcastMyStatus(); });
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
    connect(socket, &QWebSocket::disconnected, this, [this, generation] {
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

QCoro::Task<> RealtimeService::subscribe(QString channel) {
    if (m_subscribed.contains(channel))
        co_return;
    // Enters the set before any wait, so a second call meanwhile does nothing.
    m_subscribed.append(channel);
    QPointer self(this);
    try {
        co_await ensureConnected();
        if (!self)
            co_return;
        const auto authorization = co_await authForChannel(channel);
        if (!self)
            co_return;
        if (!authorization) {
            rtLog(QStringLiteral("could not authorize ") + channel +
                  QStringLiteral(", skip subscribe"));
            m_subscribed.removeOne(channel);
            co_return;
        }
        send(PusherOutgoingFrame::subscribe(channel, authorization->auth,
                                            authorization->channelData));
    } catch (const std::exception& e) {
        if (!self)
            co_return;
        m_subscribed.removeOne(channel);
        rtLog(QStringLiteral("subscribe error for ") + channel + QStringLiteral(": ") +
              errorText(e));
    }
}

QCoro::Task<> RealtimeService::unsubscribe(QString channel) {
    if (m_subscribed.removeOne(channel))
        send(PusherOutgoingFrame::unsubscribe(channel));
    co_return;
}

void RealtimeService::scheduleReconnect(int generation) {
    // A socket that a newer one has replaced speaks for a connection given up already.
    if (m_stopped || generation != m_socketGeneration)
        return;
    m_socket = nullptr; // it deletes itself once closed
    m_socketId.reset();
    m_ping.stop();
    const QStringList channels = m_subscribed;
    m_subscribed.clear();
    retryReconnect(channels);
}

void RealtimeService::retryReconnect(const QStringList& channels) {
    QTimer::singleShot(m_timings.reconnectDelay, this, [this, channels] {
        if (!m_stopped)
            fireAndForget(reconnect(channels), rtLog);
    });
}

QCoro::Task<> RealtimeService::reconnect(QStringList channels) {
    QPointer self(this);
    try {
        co_await ensureConnected();
    } catch (const std::exception&) {
        // Logged by the attempt. The server is still out of reach: keep the channels and try
        // again after the same delay, or they would be lost until someone subscribes anew.
        if (self && !m_stopped && !channels.isEmpty())
            retryReconnect(channels);
        co_return;
    }
    for (const QString& channel : channels) {
        if (!self)
            co_return;
        co_await subscribe(channel);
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
        m_myDeviceId = generateDeviceId();
    return *m_myDeviceId;
}

QString RealtimeService::generateDeviceId() const {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    return QString::fromLatin1(bytes.toHex());
}

void RealtimeService::setUserId(qint64 userId) {
    m_userId = userId;
}

} // namespace velmio
