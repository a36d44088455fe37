/*
 * Runs DemoActivity against a real PusherServer on a local port and watches it through raw clients
 * joined to presence-online and private-room.8. The activity is given two seeded users in room 8
 * and a callback that collects their posts. A seeded user who already has a socket of its own on
 * the presence channel must not be announced again and must not post.
 */
#include "pusher_test_client.h"
#include "realtime/demo_activity.h"
#include "realtime/pusher_server.h"
#include "wait.h"

#include <QJsonDocument>
#include <QTest>

using velmio::devserver::DemoActivity;
using velmio::devserver::PusherServer;
using velmio::devserver::PusherServerOptions;
using velmio::test::PusherTestClient;
using namespace std::chrono_literals;

class TestDemoActivity : public QObject {
    Q_OBJECT
private:
    // Rebuilt in init() before each test function.
    std::unique_ptr<PusherServer> m_server;

    // The presence data is signed with the server's own signer over the exact text that is sent,
    // so it must not be re-encoded in between. Returns null when the greeting or either
    // subscription confirmation does not arrive.
    std::unique_ptr<PusherTestClient> joined(const QString& userId) {
        QUrl url = m_server->baseUrl();
        url.setPath(QStringLiteral("/app/key"));
        auto client = std::make_unique<PusherTestClient>(url);
        if (!client->waitGreeting())
            return nullptr;
        const QString online = QStringLiteral("presence-online");
        const QString data = QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("user_id"), userId}}).toJson());
        client->subscribe(online, m_server->signer().sign(client->socketId(), online, data), data);
        const QString room = QStringLiteral("private-room.8");
        client->subscribe(room, m_server->signer().sign(client->socketId(), room));
        // Both confirmations are consumed here, so later take() calls only see frames that follow
        // the join.
        if (!client->take(QStringLiteral("pusher_internal:subscription_succeeded"), online) ||
            !client->take(QStringLiteral("pusher_internal:subscription_succeeded"), room))
            return nullptr;
        return client;
    }

private Q_SLOTS:
    void init() {
        PusherServerOptions options;
        options.appKey = QStringLiteral("key");
        options.appSecret = "secret";
        m_server = std::make_unique<PusherServer>(options);
        QVERIFY(m_server->listen());
    }

    // The seeded users come online, type and post; a user signed in for real is left alone.
    void seededUsersComeAliveExceptRealOnes() {
        auto watcher = joined(QStringLiteral("1"));
        auto human = joined(QStringLiteral("5"));
        QVERIFY(watcher && human);
        QList<QPair<qint64, qint64>> posts;
        DemoActivity activity(
            *m_server,
            {{5, QStringLiteral("Erin"), {}, {8}}, {6, QStringLiteral("Frank"), {}, {8}}},
            [&](qint64 userId, qint64 roomId, const QString& body) {
                QVERIFY(!body.isEmpty());
                posts.append({userId, roomId});
            },
            {20ms, 20ms});
        activity.start();
        // Erin is already here through her own socket: only Frank is announced.
        for (const char* expected : {"5", "6"}) {
            const auto added = watcher->take(QStringLiteral("pusher_internal:member_added"));
            QVERIFY(added);
            QCOMPARE(added->data.value(QStringLiteral("user_id")).toString(),
                     QString::fromLatin1(expected));
        }
        // After the pong no third member_added may be waiting, so the activity did not announce
        // user 5.
        QVERIFY(watcher->sync());
        QVERIFY(!watcher->hasPending(QStringLiteral("pusher_internal:member_added")));

        QVERIFY(velmio::test::waitUntil([&] { return posts.size() >= 3; }));
        // Every collected post must come from user 6 in room 8; user 5 has a real socket and must
        // not post.
        for (const auto& [userId, roomId] : posts) {
            QCOMPARE(userId, 6);
            QCOMPARE(roomId, 8);
        }
        const auto typing = watcher->take(QStringLiteral("client-typing"));
        QVERIFY(typing);
        QCOMPARE(typing->data.value(QStringLiteral("user_id")).toInt(), 6);
    }
};

QTEST_GUILESS_MAIN(TestDemoActivity)
#include "test_demo_activity.moc"
