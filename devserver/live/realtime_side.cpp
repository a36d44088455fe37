/*
 * Owns the WebSocket server that runs beside the DevServer. The constructor copies the app key,
 * secret, event-name style and bounds into the PusherServer options. start listens, then hands the
 * server to the DevServer as its event publisher and channel signer. The destructor clears both,
 * so the DevServer is not left pointing at the PusherServer, a child of this object.
 */
#include "live/realtime_side.h"

#include "live/demo_cast.h"
#include "realtime/demo_activity.h"
#include "realtime/pusher_server.h"
#include "server/dev_server.h"
#include "server/log.h"
#include "store/stores.h"

#include <stdexcept>

namespace velmio::devserver {

RealtimeSide::RealtimeSide(DevServer& server, RealtimeOptions options, QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_options(options) {
    PusherServerOptions pusher;
    pusher.appKey = server.options().realtimeAppKey;
    pusher.appSecret = server.options().realtimeAppSecret.toUtf8();
    pusher.eventNames = m_options.eventNames;
    pusher.maxConnections = m_options.bounds.maxConnections;
    pusher.maxConnectionsPerAddress = m_options.bounds.maxConnectionsPerAddress;
    pusher.maxSubscriptionsPerSocket = m_options.bounds.maxSubscriptionsPerSocket;
    pusher.maxSubscriptionsPerAddress = m_options.bounds.maxSubscriptionsPerAddress;
    m_pusher = new PusherServer(pusher, this);
    // Who is online is told only to the people of the same tenant.
    m_pusher->setPresenceScope([&server](const QString& userId) {
        QSet<QString> tenants;
        for (const TenantMembership& membership :
             server.stores().tenants.tenantsOf(userId.toLongLong()))
            tenants.insert(membership.tenant.code);
        return tenants;
    });
}

RealtimeSide::~RealtimeSide() {
    m_server.setEventPublisher(nullptr);
    m_server.setChannelSigner(nullptr);
}

QUrl RealtimeSide::start() {
    // With no port given, 0 is used and the system chooses one.
    if (!m_pusher->listen(QHostAddress::LocalHost, m_options.wsPort.value_or(0)))
        throw std::runtime_error("cannot listen for WebSockets: " +
                                 m_pusher->errorString().toStdString());
    m_server.setEventPublisher(m_pusher);
    m_server.setChannelSigner(&m_pusher->signer());
    if (m_options.demoActivity) {
        // The cast is shared into the post callback so it lives as long as DemoActivity keeps that
        // callback; the users are read only once, here.
        auto cast = std::make_shared<DemoCast>(m_server);
        m_demo = new DemoActivity(
            *m_pusher, cast->users(),
            [cast](qint64 userId, qint64 roomId, const QString& body) {
                cast->post(userId, roomId, body);
            },
            {}, this);
        m_demo->start();
        logLine(QStringLiteral("[devserver] demo activity started"));
    }
    return m_pusher->baseUrl();
}

} // namespace velmio::devserver
