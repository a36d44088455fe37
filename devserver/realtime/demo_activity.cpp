/*
 * Simulates seeded users on the realtime server so a demo shows presence and chat traffic without
 * real clients. start() registers each user as a simulated member of the online presence channel
 * and then starts a repeating timer. On each tick one user without a real socket on that channel
 * is picked at random. That user either flips their away status or sends a typing notice to one of
 * their rooms, sometimes followed by a delayed post through the Post callback. Away state per user
 * is kept in m_away and flipped each time, so successive toggles alternate between away and back.
 */
#include "realtime/demo_activity.h"

#include "realtime/pusher_server.h"
#include "realtime/realtime_log.h"

#include <QJsonObject>

#include <array>

namespace velmio::devserver {

namespace {

const QString onlineChannel = QStringLiteral("presence-online");

// For example, room 12 gives "private-room.12".
QString roomChannel(qint64 roomId) {
    return QStringLiteral("private-room.") + QString::number(roomId);
}

// Eight canned message bodies; the array size bounds the random index used to pick a post.
const std::array<const char*, 8> demoLines = {
    "おはようございます！今日もよろしくお願いします。",
    "資料を共有しました。確認お願いします 🙏",
    "**リリース**の準備ができました。",
    "了解です！",
    "ミーティングは 15 時からで大丈夫ですか？",
    "レビューありがとうございます。修正しました。",
    "ランチ行きましょう 🍜",
    "`main` にマージしました。",
};

} // namespace

DemoActivity::DemoActivity(PusherServer& server, QList<User> users, Post post, Timing timing,
                           QObject* parent)
    : QObject(parent)
    , m_server(server)
    , m_users(std::move(users))
    , m_post(std::move(post))
    , m_timing(timing)
    , m_random(QRandomGenerator::securelySeeded()) {
    // The interval comes from Timing (5 s by default), but the timer only runs once start() is
    // called.
    m_ticker.setInterval(m_timing.tick);
    connect(&m_ticker, &QTimer::timeout, this, &DemoActivity::onTick);
}

void DemoActivity::start() {
    // Every user joins with away false, so the first toggleAway for anyone announces them as away.
    for (const User& user : std::as_const(m_users)) {
        const QJsonObject info{{QStringLiteral("name"), user.name},
                               {QStringLiteral("avatar_url"), user.avatarUrl},
                               {QStringLiteral("away"), false}};
        m_server.addSimulatedMember(onlineChannel, {QString::number(user.id), info});
    }
    logRealtime(QStringLiteral("demo activity: %1 users online").arg(m_users.size()));
    // Ticks begin only after every user is registered, so a tick never acts on a user who is not
    // yet online.
    m_ticker.start();
}

void DemoActivity::onTick() {
    // Users who also hold a real socket on the online channel are left out, so the demo never
    // speaks for someone signed in for real.
    const QList<const User*> actors = idleActors();
    if (actors.isEmpty())
        return;
    // bounded(n) yields 0 to n-1, and the list was checked non-empty, so the index is always in
    // range.
    const User& user = *actors.at(m_random.bounded(static_cast<int>(actors.size())));
    // dice is 0–9: 0–1 (20%) toggles away, 2–4 (30%) only types, and 5–9 (50%) types and then
    // posts.
    const int dice = m_random.bounded(10);
    if (dice < 2)
        toggleAway(user);
    else
        typeAndMaybePost(user, dice >= 5);
}

QList<const DemoActivity::User*> DemoActivity::idleActors() const {
    QList<const User*> actors;
    for (const User& user : m_users) {
        if (!m_server.hasSocketMember(onlineChannel, QString::number(user.id)))
            actors.append(&user);
    }
    return actors;
}

void DemoActivity::typeAndMaybePost(const User& user, bool post) {
    // A user with no rooms does nothing on this tick, even when a post was rolled.
    if (user.roomIds.isEmpty())
        return;
    const qint64 roomId = user.roomIds.at(m_random.bounded(static_cast<int>(user.roomIds.size())));
    m_server.sendClientEventAs(
        QString::number(user.id), roomChannel(roomId), QStringLiteral("client-typing"),
        {{QStringLiteral("user_id"), user.id}, {QStringLiteral("user_name"), user.name}});
    if (!post)
        return;
    const QString body = QString::fromUtf8(
        demoLines.at(static_cast<size_t>(m_random.bounded(static_cast<int>(demoLines.size())))));
    // The post follows the typing notice after typingToPost (2.5 s by default). The lambda
    // captures the id, room and body by value rather than the User reference. Using this as the
    // timer's context means the call is dropped if the DemoActivity is destroyed first.
    QTimer::singleShot(m_timing.typingToPost, this,
                       [this, userId = user.id, roomId, body] { m_post(userId, roomId, body); });
}

void DemoActivity::toggleAway(const User& user) {
    // value() gives false for a user not yet in the hash, so the first toggle sends away = true.
    const bool away = !m_away.value(user.id);
    m_away.insert(user.id, away);
    // The status goes out on the online channel as if sent by the user, with device id "demo".
    m_server.sendClientEventAs(QString::number(user.id), onlineChannel,
                               QStringLiteral("client-status"),
                               {{QStringLiteral("user_id"), user.id},
                                {QStringLiteral("device_id"), QStringLiteral("demo")},
                                {QStringLiteral("away"), away}});
}

} // namespace velmio::devserver
