// Polls, webhooks, tasks, search, attachments and the user's settings on the local server.
#include "devserver_fixture.h"

#include <QJsonArray>

#include <QTest>
#include <algorithm>

using velmio::test::DevServerFixture;

// Qt Test runs these private slots one after another against a single server that initTestCase
// starts, so state created by one test stays for the next: webhooks, messages, tasks and the
// favourite and order of alice's rooms. The three tokens are filled once and reused by every test.
// Tests that read a room's last message through lastMessage depend on nothing else posting to that
// room between the post and the read.
class TestDevServerFeatures : public QObject {
    Q_OBJECT

    DevServerFixture server;
    // Bearer tokens returned by signIn; an empty string means the sign-in failed, which
    // initTestCase checks.
    QString alice;
    QString bob;
    QString carol;
    // Demo rooms: 1 "全体" (alice owns), 2 "開発" (bob owns; alice and carol are members).
    const qint64 general = 1;
    // Room 2 is where ownership matters: bob may create webhooks and delete bot posts here, alice
    // gets 403 for the same requests, and carol stands in as the plain member.
    const qint64 dev = 2;

    // Prefixes tenant-scoped routes, so path("/rooms") becomes "/api/mobile/velmio/rooms". Routes
    // outside the tenant, such as dnd, presence, push, auth/me, broadcasting, avatars and the
    // webhook URLs, are passed whole instead.
    QString path(const QString& tail) const { return QStringLiteral("/api/mobile/velmio") + tail; }
    // Reads the room's message page as alice and returns its final entry, which the webhook tests
    // treat as the newest post. It therefore needs alice to be able to read the room and the page
    // to hold at least one message.
    QJsonObject lastMessage(qint64 room) {
        const QJsonArray page =
            server.request("GET", path(QStringLiteral("/rooms/%1/messages").arg(room)), alice)
                .json()
                .value(QStringLiteral("messages"))
                .toArray();
        return page.last().toObject();
    }

private Q_SLOTS:
    // Runs once before the tests; if a check here fails, Qt Test runs none of the other tests, so
    // the later tests can take the server and the three tokens as given.
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        alice = server.signIn(QStringLiteral("alice@velmio.test"));
        bob = server.signIn(QStringLiteral("bob@velmio.test"));
        carol = server.signIn(QStringLiteral("carol@velmio.test"));
        QVERIFY2(!alice.isEmpty() && !bob.isEmpty() && !carol.isEmpty(),
                 qPrintable(server.errorText()));
    }

    // Creates a single-choice poll with two options, then bob votes for option 0 and then option
    // 1. The tally is keyed by the option index as a string, and the first key must disappear
    // rather than drop to a count of zero.
    void pollVotesReplaceOrToggle() {
        const auto created =
            server.request("POST", path(QStringLiteral("/rooms/%1/polls").arg(general)), alice,
                           {{QStringLiteral("question"), QStringLiteral("昼ごはん")},
                            {QStringLiteral("options"),
                             QJsonArray{QStringLiteral("そば"), QStringLiteral("カレー")}},
                            {QStringLiteral("multiple"), false}});
        QCOMPARE(created.status, 201);
        // Creating a poll posts a message, so the poll id sits at message.poll.id in the response;
        // toInteger yields 0 if any level is missing.
        const qint64 poll = created.json()
                                .value(QStringLiteral("message"))
                                .toObject()
                                .value(QStringLiteral("poll"))
                                .toObject()
                                .value(QStringLiteral("id"))
                                .toInteger();
        const QString vote = path(QStringLiteral("/polls/%1/vote").arg(poll));
        // The reply to the first vote is ignored; its effect is only checked through the tally the
        // second vote returns.
        server.request("POST", vote, bob, {{QStringLiteral("option_index"), 0}});
        const QJsonObject tally =
            server.request("POST", vote, bob, {{QStringLiteral("option_index"), 1}})
                .json()
                .value(QStringLiteral("tally"))
                .toObject();
        QVERIFY(!tally.contains(QStringLiteral("0"))); // a single-choice vote moves
        QCOMPARE(tally.value(QStringLiteral("1")).toObject().value(QStringLiteral("count")).toInt(),
                 1);
        // With two options the valid indexes are 0 and 1, so index 2 is out of range and must be
        // refused with 422.
        QCOMPARE(server.request("POST", vote, bob, {{QStringLiteral("option_index"), 2}}).status,
                 422);
    }

    void webhookPostsAsBotUntilDeleted() {
        // alice is a member of room 2 but not its owner, so creating a webhook there is forbidden.
        QCOMPARE(server
                     .request("POST", path(QStringLiteral("/rooms/%1/webhooks").arg(dev)), alice,
                              {{QStringLiteral("name"), QStringLiteral("監視")}})
                     .status,
                 403);
        const auto created =
            server.request("POST", path(QStringLiteral("/rooms/%1/webhooks").arg(dev)), bob,
                           {{QStringLiteral("name"), QStringLiteral("監視")}});
        QCOMPARE(created.status, 201);
        const QJsonObject hook = created.json().value(QStringLiteral("webhook")).toObject();
        // The fixture's request takes a path, so only the path of the returned URL is kept and its
        // host is dropped.
        const QString hookPath = QUrl(hook.value(QStringLiteral("url")).toString()).path();
        // An empty token: the webhook is authorised by the secret in its path alone, with no
        // bearer header.
        QCOMPARE(server
                     .request("POST", hookPath, {},
                              {{QStringLiteral("text"), QStringLiteral("サーバー復旧")}})
                     .status,
                 200);
        const QJsonObject posted = lastMessage(dev);
        QCOMPARE(posted.value(QStringLiteral("body")).toString(), QStringLiteral("サーバー復旧"));
        QVERIFY(posted.value(QStringLiteral("user"))
                    .toObject()
                    .value(QStringLiteral("is_bot"))
                    .toBool());
        // Owners and admins may delete bot messages; ordinary members may not.
        const QString messagePath = path(
            QStringLiteral("/messages/%1").arg(posted.value(QStringLiteral("id")).toInteger()));
        // The bot's post can be removed by bob as owner but not by carol as a plain member; the
        // refusal is checked first so the message still exists for bob's delete.
        QCOMPARE(server.request("DELETE", messagePath, carol).status, 403);
        QCOMPARE(server.request("DELETE", messagePath, bob).status, 204);
        QCOMPARE(server
                     .request("DELETE",
                              path(QStringLiteral("/webhooks/%1")
                                       .arg(hook.value(QStringLiteral("id")).toInteger())),
                              bob)
                     .status,
                 204);
        // Once the webhook is deleted, its old address gets the same 404 as an address that never
        // existed, checked on the next line.
        QCOMPARE(
            server.request("POST", hookPath, {}, {{QStringLiteral("text"), QStringLiteral("x")}})
                .status,
            404);
        QCOMPARE(server
                     .request("POST", QStringLiteral("/api/webhooks/unknown"), {},
                              {{QStringLiteral("text"), QStringLiteral("x")}})
                     .status,
                 404);
        // The full webhook path, with its secret, must not appear in the server log after it was
        // created, used and deleted.
        QVERIFY(!server.log().contains(hookPath));
    }

    // The secret in a webhook's address appears in no log line, whatever is asked of it.
    void webhookSecretStaysOutOfTheLog() {
        // Creates a fresh webhook so its secret has not been seen by any earlier request.
        const QString hookPath =
            QUrl(server
                     .request("POST", path(QStringLiteral("/rooms/%1/webhooks").arg(dev)), bob,
                              {{QStringLiteral("name"), QStringLiteral("通知")}})
                     .json()[QStringLiteral("webhook")][QStringLiteral("url")]
                     .toString())
                .path();
        // The last path segment of the webhook URL is the secret itself.
        const QString secret = hookPath.section(QLatin1Char('/'), -1);
        QVERIFY(secret.size() >= 32);
        // Every request carries the same body. Wrong methods on the exact path get 405, an extra
        // path segment gets 404, and only a POST to the exact path is accepted, so both refusal
        // routes and the success route have to keep the secret out of the log.
        const struct {
            QByteArray method;
            QString path;
            int status;
        } requests[] = {
            {"GET", hookPath, 405},    {"PUT", hookPath, 405},
            {"DELETE", hookPath, 405}, {"POST", hookPath + QStringLiteral("/extra"), 404},
            {"POST", hookPath, 200},
        };
        for (const auto& request : requests) {
            QCOMPARE(server
                         .request(request.method, request.path, {},
                                  {{QStringLiteral("text"), QStringLiteral("テスト")}})
                         .status,
                     request.status);
        }
        QVERIFY(!server.log().contains(secret));
    }

    // A webhook cannot take a member's name, so its posts cannot pass for the member's;
    // its posts keep their bot mark.
    void webhookNamesAreNotMembersNames_data() {
        // The rows expect 422 for names that differ from a member's only in the kind of space or
        // in kana width, so the server's comparison has to see past those differences; only the
        // last row is a name of the webhook's own.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("a member's name") << QStringLiteral("佐藤 ボブ") << 422;
        QTest::newRow("with an ideographic space") << QStringLiteral("佐藤\u3000ボブ") << 422;
        QTest::newRow("without the space") << QStringLiteral("佐藤ボブ") << 422;
        QTest::newRow("in half-width kana") << QStringLiteral("鈴木 ｷｬﾛﾙ") << 422;
        QTest::newRow("a name of its own") << QStringLiteral("ビルド通知") << 201;
    }
    void webhookNamesAreNotMembersNames() {
        QFETCH(QString, name);
        QFETCH(int, status);
        const auto created =
            server.request("POST", path(QStringLiteral("/rooms/%1/webhooks").arg(dev)), bob,
                           {{QStringLiteral("name"), name}});
        QCOMPARE(created.status, status);
        // Refused names stop here; only an accepted webhook goes on to post.
        if (status != 201)
            return;
        const QString hookPath =
            QUrl(created.json()[QStringLiteral("webhook")][QStringLiteral("url")].toString())
                .path();
        QCOMPARE(
            server.request("POST", hookPath, {}, {{QStringLiteral("text"), QStringLiteral("完了")}})
                .status,
            200);
        // The accepted webhook's post carries exactly the name it was given, together with the bot
        // mark.
        const QJsonObject author = lastMessage(dev).value(QStringLiteral("user")).toObject();
        QCOMPARE(author.value(QStringLiteral("name")).toString(), name);
        QVERIFY(author.value(QStringLiteral("is_bot")).toBool());
    }

    void tasksFilterByStatus() {
        // carol creates the task and alice changes its status, so a member who did not create a
        // task can still update it.
        const auto created =
            server.request("POST", path(QStringLiteral("/rooms/%1/tasks").arg(dev)), carol,
                           {{QStringLiteral("title"), QStringLiteral("議事録")},
                            {QStringLiteral("due_at"), QStringLiteral("2030-05-01T18:00:00.000")}});
        QCOMPARE(created.status, 201);
        const qint64 id = created.json()
                              .value(QStringLiteral("task"))
                              .toObject()
                              .value(QStringLiteral("id"))
                              .toInteger();
        const auto done = server.request("PATCH", path(QStringLiteral("/tasks/%1").arg(id)), alice,
                                         {{QStringLiteral("status"), QStringLiteral("done")}});
        QCOMPARE(done.json()
                     .value(QStringLiteral("task"))
                     .toObject()
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("done"));
        // Lists the ids of room 2's tasks whose status matches the query value, fetched as alice.
        const auto ids = [&](const QString& status) {
            QList<qint64> result;
            for (const auto& t :
                 server
                     .request("GET",
                              path(QStringLiteral("/rooms/%1/tasks?status=").arg(dev) + status),
                              alice)
                     .json()
                     .value(QStringLiteral("tasks"))
                     .toArray())
                result << t.toObject().value(QStringLiteral("id")).toInteger();
            return result;
        };
        // The done task must appear under "done" and drop out of "open", so the filter really
        // applies.
        QVERIFY(ids(QStringLiteral("done")).contains(id));
        QVERIFY(!ids(QStringLiteral("open")).contains(id));
    }

    void searchFindsJapaneseInOwnRoomsOnly() {
        // The query is percent-encoded as UTF-8, since Japanese text cannot go into the URL as it
        // is; toPercentEncoding yields ASCII only, so fromLatin1 loses nothing.
        const auto hits = [&](const QString& token, const QString& q) {
            return server
                .request("GET",
                         path(QStringLiteral("/search?q=") +
                              QString::fromLatin1(QUrl::toPercentEncoding(q))),
                         token)
                .json()
                .value(QStringLiteral("messages"))
                .toArray();
        };
        const QJsonArray found = hits(alice, QStringLiteral("ガイドライン"));
        QVERIFY(!found.isEmpty());
        // The first hit for this word must come from the "デザイン" room, which alice can read.
        QCOMPARE(found.first()
                     .toObject()
                     .value(QStringLiteral("chat_room"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("デザイン"));
        QVERIFY(!hits(alice, QStringLiteral("会議")).isEmpty());      // two characters
        // The same word finds nothing for bob, so search results are limited to the rooms the
        // caller belongs to.
        QVERIFY(hits(bob, QStringLiteral("ガイドライン")).isEmpty()); // bob is not in "デザイン"
    }

    void userSearchExcludesRoomMembersAndSelf() {
        // Collects the ids of matching users, as seen by alice, and sorts them so the comparisons
        // do not depend on the order the server returns them in.
        const auto users = [&](const QString& query) {
            QList<qint64> ids;
            for (const auto& u :
                 server.request("GET", path(QStringLiteral("/tenant-users/search?") + query), alice)
                     .json()
                     .value(QStringLiteral("users"))
                     .toArray())
                ids << u.toObject().value(QStringLiteral("id")).toInteger();
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        // With an empty query, everyone except the caller is returned; include_self adds alice,
        // who is id 1.
        QCOMPARE(users(QStringLiteral("q=")), (QList<qint64>{2, 3, 4, 5}));
        QVERIFY(users(QStringLiteral("q=&include_self=1")).contains(1));
        // Excluding room 2 removes its members and leaves only user 5.
        QCOMPARE(users(QStringLiteral("q=&exclude_room_id=%1").arg(dev)), (QList<qint64>{5}));
        // The text query and the room exclusion combine: among the matches, excluding room 3
        // leaves users 2 and 4.
        QCOMPARE(users(QStringLiteral("q=velmio.test&exclude_room_id=3")), (QList<qint64>{2, 4}));
    }

    void attachmentsUploadDownloadAndDelete() {
        const QByteArray boundary = "velmio-test";
        // A multipart body built by hand with one part named attachments[]. The filename is raw
        // UTF-8 in the header, and the part's body is terminated by the closing boundary.
        const QByteArray body =
            "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"attachments[]\";"
            " filename=\"メモ.txt\"\r\nContent-Type: text/plain\r\n\r\nこんにちは\r\n--" +
            boundary + "--\r\n";
        // requestRaw sends the bytes unchanged with the given content type, whose boundary must
        // match the one used in the body.
        const auto posted =
            server.requestRaw("POST", path(QStringLiteral("/rooms/%1/messages").arg(dev)), carol,
                              body, "multipart/form-data; boundary=" + boundary);
        QCOMPARE(posted.status, 201);
        const QJsonObject file = posted.json()
                                     .value(QStringLiteral("message"))
                                     .toObject()
                                     .value(QStringLiteral("attachments"))
                                     .toArray()
                                     .first()
                                     .toObject();
        QCOMPARE(file.value(QStringLiteral("original_name")).toString(),
                 QStringLiteral("メモ.txt"));
        QCOMPARE(file.value(QStringLiteral("mime_type")).toString(), QStringLiteral("text/plain"));
        const QString filePath = path(
            QStringLiteral("/attachments/%1").arg(file.value(QStringLiteral("id")).toInteger()));
        const auto content = server.request("GET", filePath, alice);
        // The download must return the uploaded bytes exactly, as UTF-8.
        QCOMPARE(content.body, QStringLiteral("こんにちは").toUtf8());
        const QString erin = server.signIn(QStringLiteral("erin@velmio.test")); // not in "開発"
        QCOMPARE(server.request("GET", filePath, erin).status, 403);
        // alice can read the file as a room member but cannot delete it; only carol, who uploaded
        // it, may. Once deleted, it returns 404 even to carol.
        QCOMPARE(server.request("DELETE", filePath, alice).status, 403);
        QCOMPARE(server.request("DELETE", filePath, carol).status, 204);
        QCOMPARE(server.request("GET", filePath, carol).status, 404);
    }

    void personalSettings() {
        const auto settings = server.request("PUT", path(QStringLiteral("/notification-settings")),
                                             alice, {{QStringLiteral("sound"), false}});
        QCOMPARE(settings.json()
                     .value(QStringLiteral("settings"))
                     .toObject()
                     .value(QStringLiteral("sound")),
                 QJsonValue(false));
        // Do-not-disturb for 60 minutes returns a dnd_until value, and auth/me must then report
        // the same JSON value for alice.
        const auto dnd = server.request("POST", QStringLiteral("/api/mobile/dnd"), alice,
                                        {{QStringLiteral("minutes"), 60}});
        QVERIFY(!dnd.json().value(QStringLiteral("dnd_until")).toString().isEmpty());
        QCOMPARE(server.request("GET", QStringLiteral("/api/mobile/auth/me"), alice)
                     .json()
                     .value(QStringLiteral("user"))
                     .toObject()
                     .value(QStringLiteral("dnd_until")),
                 dnd.json().value(QStringLiteral("dnd_until")));
        QCOMPARE(server
                     .request("POST", QStringLiteral("/api/mobile/presence"), alice,
                              {{QStringLiteral("device_id"), QStringLiteral("0123abcd")},
                               {QStringLiteral("away"), true}})
                     .status,
                 200);
        // Registers a push token and then unregisters the same token; the unregister reply
        // confirms it with unregistered: true.
        QCOMPARE(server
                     .request("POST", QStringLiteral("/api/mobile/push/register"), alice,
                              {{QStringLiteral("token"), QStringLiteral("fcm")},
                               {QStringLiteral("platform"), QStringLiteral("macos")},
                               {QStringLiteral("device_id"), QStringLiteral("d")},
                               {QStringLiteral("app_version"), QStringLiteral("1.0.0")}})
                     .status,
                 200);
        QCOMPARE(server
                     .request("DELETE", QStringLiteral("/api/mobile/push/unregister"), alice,
                              {{QStringLiteral("token"), QStringLiteral("fcm")}})
                     .json()
                     .value(QStringLiteral("unregistered")),
                 QJsonValue(true));
        // The favourite route toggles: the first PATCH sets favorited_at, and the second one, at
        // the end of this test, clears it to null. That leaves alice's rooms unfavourited for the
        // reorder test that follows.
        const auto favourite =
            server.request("PATCH", path(QStringLiteral("/rooms/%1/favorite").arg(dev)), alice);
        QVERIFY(!favourite.json().value(QStringLiteral("favorited_at")).toString().isEmpty());
        const QJsonArray rooms = server.request("GET", path(QStringLiteral("/rooms")), alice)
                                     .json()
                                     .value(QStringLiteral("rooms"))
                                     .toArray();
        QCOMPARE(rooms.first().toObject().value(QStringLiteral("id")).toInteger(),
                 dev); // favourites first
        QCOMPARE(server.request("PATCH", path(QStringLiteral("/rooms/%1/favorite").arg(dev)), alice)
                     .json()
                     .value(QStringLiteral("favorited_at")),
                 QJsonValue(QJsonValue::Null));
    }

    void reorderKeepsEachUsersOwnOrder() {
        const auto orderOf = [&](const QString& token) {
            QList<qint64> ids;
            for (const auto& r : server.request("GET", path(QStringLiteral("/rooms")), token)
                                     .json()
                                     .value(QStringLiteral("rooms"))
                                     .toArray())
                ids << r.toObject().value(QStringLiteral("id")).toInteger();
            return ids;
        };
        const QList<qint64> bobBefore = orderOf(bob);
        // The order alice sends names all four of her rooms, so her listing afterwards must match
        // it exactly.
        QCOMPARE(server
                     .request("POST", path(QStringLiteral("/rooms/reorder")), alice,
                              {{QStringLiteral("ordered_ids"), QJsonArray{4, 3, 2, 1}}})
                     .status,
                 204);
        QCOMPARE(orderOf(alice), (QList<qint64>{4, 3, 2, 1}));
        // Reordering is stored per user: bob's listing is unchanged by alice's request.
        QCOMPARE(orderOf(bob), bobBefore);
    }

    void channelAuthorisationRefusedWithoutRealtime() {
        const QByteArray form = "socket_id=1.2&channel_name=private-room.1";
        // With a valid token, channel authorisation is refused with 403. Without one the answer is
        // 401, so a missing login is reported ahead of that refusal.
        QCOMPARE(server
                     .requestRaw("POST", QStringLiteral("/api/mobile/broadcasting/auth"), alice,
                                 form, "application/x-www-form-urlencoded")
                     .status,
                 403);
        QCOMPARE(server
                     .requestRaw("POST", QStringLiteral("/api/mobile/broadcasting/auth"), {}, form,
                                 "application/x-www-form-urlencoded")
                     .status,
                 401);
    }

    void avatarsAreServed() {
        // Avatars are fetched with no token. An id with an avatar returns an SVG document; id 999
        // returns 404.
        const auto avatar = server.request("GET", QStringLiteral("/avatars/2.svg"));
        QCOMPARE(avatar.status, 200);
        QVERIFY(avatar.body.startsWith("<svg"));
        QCOMPARE(server.request("GET", QStringLiteral("/avatars/999.svg")).status, 404);
    }
};

// Provides a main with a core application and no GUI. The moc include is needed because a Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestDevServerFeatures)
#include "test_devserver_features.moc"
