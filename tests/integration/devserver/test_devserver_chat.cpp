// Rooms, DMs, messages and unread counts of the local server, driven over HTTP with the
// demo data (alice owns the "velmio" tenant and also belongs to "hoshizora").
#include "devserver_fixture.h"

#include <QJsonArray>
#include <QTest>

using velmio::test::DevServerFixture;

namespace {

QJsonObject roomNamed(const QJsonArray& rooms, const QString& name) {
    for (const auto& room : rooms) {
        if (room.toObject().value(QStringLiteral("name")).toString() == name)
            return room.toObject();
    }
    return {};
}

qint64 idOf(const QJsonObject& object) {
    return object.value(QStringLiteral("id")).toInteger();
}

} // namespace

class TestDevServerChat : public QObject {
    Q_OBJECT

    DevServerFixture server;
    QString alice;
    QString bob;
    QString frank;

    QString path(const QString& tail, const QString& tenant = QStringLiteral("velmio")) const {
        return QStringLiteral("/api/mobile/") + tenant + tail;
    }
    QJsonArray rooms(const QString& token) {
        return server.request("GET", path(QStringLiteral("/rooms")), token)
            .json()
            .value(QStringLiteral("rooms"))
            .toArray();
    }
    qint64 tenantUnread(const QString& token, const QString& code) {
        const auto tenants = server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
                                 .json()
                                 .value(QStringLiteral("tenants"))
                                 .toArray();
        for (const auto& t : tenants) {
            if (t.toObject().value(QStringLiteral("code")).toString() == code)
                return t.toObject().value(QStringLiteral("unread_count")).toInteger();
        }
        return -1;
    }
    qint64 post(const QString& token, qint64 roomId, const QString& body) {
        const auto reply =
            server.request("POST", path(QStringLiteral("/rooms/%1/messages").arg(roomId)), token,
                           {{QStringLiteral("body"), body}});
        return reply.status == 201 ? idOf(reply.json().value(QStringLiteral("message")).toObject())
                                   : 0;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        alice = server.signIn(QStringLiteral("alice@velmio.test"));
        bob = server.signIn(QStringLiteral("bob@velmio.test"));
        frank = server.signIn(QStringLiteral("frank@velmio.test"));
        QVERIFY2(!alice.isEmpty() && !bob.isEmpty() && !frank.isEmpty(),
                 qPrintable(server.errorText()));
    }

    void listsSeparateGroupsFromDms() {
        const QJsonArray groups = rooms(alice);
        QVERIFY(!groups.isEmpty());
        for (const auto& room : groups)
            QCOMPARE(room.toObject().value(QStringLiteral("type")).toString(),
                     QStringLiteral("group"));
        const QJsonArray dms = server.request("GET", path(QStringLiteral("/dm")), alice)
                                   .json()
                                   .value(QStringLiteral("rooms"))
                                   .toArray();
        QStringList types;
        bool selfDm = false;
        for (const auto& room : dms) {
            types << room.toObject().value(QStringLiteral("type")).toString();
            selfDm |= room.toObject().value(QStringLiteral("is_self_dm")).toBool();
        }
        QVERIFY(types.contains(QStringLiteral("direct")) &&
                types.contains(QStringLiteral("group_dm")));
        QVERIFY(!types.contains(QStringLiteral("group")));
        QVERIFY(selfDm);
    }

    void tenantAndRoomAccessIsChecked() {
        // frank is not in "velmio"; alice is not a member of bob and dave's DM.
        QCOMPARE(server.request("GET", path(QStringLiteral("/rooms")), frank).status, 403);
        QCOMPARE(
            server.request("GET", path(QStringLiteral("/rooms"), QStringLiteral("nowhere")), alice)
                .status,
            404);
        const QJsonArray bobDms = server.request("GET", path(QStringLiteral("/dm")), bob)
                                      .json()
                                      .value(QStringLiteral("rooms"))
                                      .toArray();
        qint64 bobDave = 0;
        for (const auto& room : bobDms) {
            if (room.toObject()
                    .value(QStringLiteral("partner"))
                    .toObject()
                    .value(QStringLiteral("name"))
                    .toString()
                    .contains(QStringLiteral("デイブ")))
                bobDave = idOf(room.toObject());
        }
        QVERIFY(bobDave > 0);
        QCOMPARE(
            server.request("GET", path(QStringLiteral("/rooms/%1").arg(bobDave)), alice).status,
            403);
        QCOMPARE(
            server.request("GET", path(QStringLiteral("/rooms/%1/messages").arg(bobDave)), alice)
                .status,
            403);
        // A room of another tenant is not found through this tenant's path.
        const QJsonArray star =
            server
                .request("GET", path(QStringLiteral("/rooms"), QStringLiteral("hoshizora")), alice)
                .json()
                .value(QStringLiteral("rooms"))
                .toArray();
        QVERIFY(!star.isEmpty());
        QCOMPARE(server
                     .request("GET",
                              path(QStringLiteral("/rooms/%1").arg(idOf(star.first().toObject()))),
                              alice)
                     .status,
                 404);
    }

    void pagesGoBackInStepsOfFifty() {
        const qint64 general = idOf(roomNamed(rooms(alice), QStringLiteral("全体")));
        auto page =
            server
                .request("GET", path(QStringLiteral("/rooms/%1/messages?limit=50").arg(general)),
                         alice)
                .json();
        QJsonArray messages = page.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.size(), 50);
        QVERIFY(page.value(QStringLiteral("has_more")).toBool());
        QVERIFY(idOf(messages.first().toObject()) <
                idOf(messages.last().toObject())); // oldest first
        qint64 before = idOf(messages.first().toObject());
        int total = messages.size();
        while (page.value(QStringLiteral("has_more")).toBool()) {
            page = server
                       .request("GET",
                                path(QStringLiteral("/rooms/%1/messages?before_id=%2&limit=500")
                                         .arg(general)
                                         .arg(before)),
                                alice)
                       .json();
            messages = page.value(QStringLiteral("messages")).toArray();
            QVERIFY(messages.size() <= 50);
            QVERIFY(idOf(messages.last().toObject()) < before);
            before = idOf(messages.first().toObject());
            total += messages.size();
        }
        QVERIFY(total > 100);
    }

    void postingRaisesOthersUnreadUntilTheyRead() {
        const qint64 general = idOf(roomNamed(rooms(alice), QStringLiteral("全体")));
        const qint64 roomBefore = roomNamed(rooms(bob), QStringLiteral("全体"))
                                      .value(QStringLiteral("unread_count"))
                                      .toInteger();
        const qint64 tenantBefore = tenantUnread(bob, QStringLiteral("velmio"));
        const qint64 first = post(alice, general, QStringLiteral("一つ目"));
        const qint64 second = post(alice, general, QStringLiteral("二つ目 @u2"));
        QVERIFY(first > 0 && second > first);
        QCOMPARE(roomNamed(rooms(bob), QStringLiteral("全体"))
                     .value(QStringLiteral("unread_count"))
                     .toInteger(),
                 roomBefore + 2);
        QCOMPARE(tenantUnread(bob, QStringLiteral("velmio")), tenantBefore + 2);
        // The author's own messages are not unread for the author.
        QCOMPARE(roomNamed(rooms(alice), QStringLiteral("全体"))
                     .value(QStringLiteral("unread_count"))
                     .toInteger(),
                 0);

        const auto read = [&](qint64 id) {
            return server.request("POST", path(QStringLiteral("/rooms/%1/read").arg(general)), bob,
                                  {{QStringLiteral("last_read_message_id"), id}});
        };
        QCOMPARE(read(second).status, 200);
        QCOMPARE(roomNamed(rooms(bob), QStringLiteral("全体"))
                     .value(QStringLiteral("unread_count"))
                     .toInteger(),
                 0);
        // A late, older mark does not move the position back.
        QCOMPARE(read(first).json().value(QStringLiteral("last_read_message_id")).toInteger(),
                 second);
        const QJsonArray receipts =
            server.request("GET", path(QStringLiteral("/rooms/%1/receipts").arg(general)), alice)
                .json()
                .value(QStringLiteral("receipts"))
                .toArray();
        bool bobSeen = false;
        for (const auto& r : receipts)
            bobSeen |=
                r.toObject().value(QStringLiteral("last_read_message_id")).toInteger() == second;
        QVERIFY(bobSeen);
    }

    void postedMessageCarriesQuoteAndMentions() {
        const qint64 general = idOf(roomNamed(rooms(alice), QStringLiteral("全体")));
        const qint64 quoted = post(alice, general, QStringLiteral("元の発言"));
        const auto reply =
            server.request("POST", path(QStringLiteral("/rooms/%1/messages").arg(general)), bob,
                           {{QStringLiteral("body"), QStringLiteral("返信 @u1")},
                            {QStringLiteral("quoted_message_id"), quoted}});
        QCOMPARE(reply.status, 201);
        const QJsonObject message = reply.json().value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("quoted_message"))
                     .toObject()
                     .value(QStringLiteral("body"))
                     .toString(),
                 QStringLiteral("元の発言"));
        QCOMPARE(message.value(QStringLiteral("mentions")).toArray(), QJsonArray({1}));
        QCOMPARE(message.value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 2);
    }

    void startingADmReturnsTheExistingOne() {
        const auto first = server.request("POST", path(QStringLiteral("/dm/start")), alice,
                                          {{QStringLiteral("user_id"), 4}});
        QVERIFY(first.status == 200 || first.status == 201);
        const auto again = server.request("POST", path(QStringLiteral("/dm/start")), alice,
                                          {{QStringLiteral("user_id"), 4}});
        QCOMPARE(again.status, 200);
        QCOMPARE(idOf(again.json().value(QStringLiteral("room")).toObject()),
                 idOf(first.json().value(QStringLiteral("room")).toObject()));
        const auto fromOtherSide = server.request("POST", path(QStringLiteral("/dm/start")),
                                                  server.signIn(QStringLiteral("dave@velmio.test")),
                                                  {{QStringLiteral("user_id"), 1}});
        QCOMPARE(idOf(fromOtherSide.json().value(QStringLiteral("room")).toObject()),
                 idOf(first.json().value(QStringLiteral("room")).toObject()));
        // frank is in another tenant only.
        QCOMPARE(server
                     .request("POST", path(QStringLiteral("/dm/start")), alice,
                              {{QStringLiteral("user_id"), 6}})
                     .status,
                 422);
    }

    // A one-to-one DM that one of the two left is not handed back with what was said while
    // they were out: starting it again, from either side, gives both of them a DM again.
    void aDmOneLeftStartsAfreshForBoth_data() {
        QTest::addColumn<QString>("leaver");
        QTest::addColumn<QString>("stayer");
        QTest::addColumn<bool>("leaverStarts");
        QTest::newRow("the one who left starts it")
            << QStringLiteral("bob@velmio.test") << QStringLiteral("carol@velmio.test") << true;
        QTest::newRow("the one who stayed starts it")
            << QStringLiteral("erin@velmio.test") << QStringLiteral("dave@velmio.test") << false;
    }
    void aDmOneLeftStartsAfreshForBoth() {
        QFETCH(QString, leaver);
        QFETCH(QString, stayer);
        QFETCH(bool, leaverStarts);
        const QString leaverToken = server.signIn(leaver);
        const QString stayerToken = server.signIn(stayer);
        const auto idOfUser = [&](const QString& token) {
            return idOf(server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
                            .json()
                            .value(QStringLiteral("user"))
                            .toObject());
        };
        const qint64 leaverId = idOfUser(leaverToken);
        const qint64 stayerId = idOfUser(stayerToken);
        const auto start = [&](const QString& token, qint64 partner) {
            return server
                .request("POST", path(QStringLiteral("/dm/start")), token,
                         {{QStringLiteral("user_id"), partner}})
                .json()
                .value(QStringLiteral("room"))
                .toObject();
        };
        const qint64 old = idOf(start(leaverToken, stayerId));
        QVERIFY(post(leaverToken, old, QStringLiteral("また後で")) != 0);
        QCOMPARE(server
                     .request("DELETE",
                              path(QStringLiteral("/rooms/%1/members/%2").arg(old).arg(leaverId)),
                              leaverToken)
                     .status,
                 204);
        const QString meanwhile = QStringLiteral("抜けた後の話");
        QVERIFY(post(stayerToken, old, meanwhile) != 0);

        const QJsonObject again =
            leaverStarts ? start(leaverToken, stayerId) : start(stayerToken, leaverId);
        QVERIFY(idOf(again) != 0);
        QVERIFY(
            !again.value(QStringLiteral("last_message_excerpt")).toString().contains(meanwhile));
        QCOMPARE(idOf(again.value(QStringLiteral("partner")).toObject()),
                 leaverStarts ? stayerId : leaverId);
        for (const QString& token : {leaverToken, stayerToken}) {
            const auto page = server.request(
                "GET", path(QStringLiteral("/rooms/%1/messages").arg(idOf(again))), token);
            QCOMPARE(page.status, 200);
            QVERIFY(!page.body.contains(meanwhile.toUtf8()));
            QVERIFY(post(token, idOf(again), QStringLiteral("改めて")) != 0);
        }
    }

    void onlyAuthorsEditTheirMessages() {
        const qint64 general = idOf(roomNamed(rooms(alice), QStringLiteral("全体")));
        const qint64 id = post(alice, general, QStringLiteral("編集前"));
        const QString messagePath = path(QStringLiteral("/messages/%1").arg(id));
        QCOMPARE(server
                     .request("PATCH", messagePath, bob,
                              {{QStringLiteral("body"), QStringLiteral("乗っ取り")}})
                     .status,
                 403);
        QCOMPARE(server.request("DELETE", messagePath, bob).status, 403);
        const auto edited = server.request("PATCH", messagePath, alice,
                                           {{QStringLiteral("body"), QStringLiteral("編集後")}});
        QCOMPARE(edited.status, 200);
        const QJsonObject message = edited.json().value(QStringLiteral("message")).toObject();
        QCOMPARE(message.value(QStringLiteral("body")).toString(), QStringLiteral("編集後"));
        QVERIFY(!message.value(QStringLiteral("edited_at")).toString().isEmpty());
        QCOMPARE(server.request("DELETE", messagePath, alice).status, 204);
        QCOMPARE(server
                     .request("PATCH", messagePath, alice,
                              {{QStringLiteral("body"), QStringLiteral("x")}})
                     .status,
                 404);
    }

    void rolesGuardGroupSettings() {
        // In "開発" bob is the owner and alice a member.
        const qint64 dev = idOf(roomNamed(rooms(alice), QStringLiteral("開発")));
        const QString roomPath = path(QStringLiteral("/rooms/%1").arg(dev));
        const QJsonObject rename{{QStringLiteral("name"), QStringLiteral("開発チーム")},
                                 {QStringLiteral("description"), QStringLiteral("説明")}};
        QCOMPARE(server.request("PATCH", roomPath, alice, rename).status, 403);
        QCOMPARE(server
                     .request("POST", roomPath + QStringLiteral("/members"), alice,
                              {{QStringLiteral("user_id"), 5},
                               {QStringLiteral("role"), QStringLiteral("member")}})
                     .status,
                 403);
        QCOMPARE(server.request("DELETE", roomPath, alice).status, 403);
        QCOMPARE(server.request("PATCH", roomPath, bob, rename).status, 200);
        QCOMPARE(server.request("GET", roomPath, alice)
                     .json()
                     .value(QStringLiteral("room"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("開発チーム"));
    }
};

QTEST_GUILESS_MAIN(TestDevServerChat)
#include "test_devserver_chat.moc"
