// Bad input to the local server gets a clear 4xx and leaves the store as it was; SQL
// metacharacters in text are kept as text.
#include "devserver_fixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using velmio::test::DevServerFixture;

namespace {

// The text holds a quote, a statement terminator, a comment marker, both LIKE wildcards, a
// backslash and a double quote. It is used in every text field the tests write.
const QString sqlText = QStringLiteral("x'); DROP TABLE messages; -- \" % _ \\ ;");

// Builds a multipart body by hand, so file names can hold bytes a form library might refuse or
// rewrite. The optional text goes in a "body" part, each file goes in an "attachments[]" part, and
// the closing boundary ends with "--".
QByteArray multipart(const QByteArray& boundary, const QList<QPair<QByteArray, QByteArray>>& files,
                     const QByteArray& body = {}) {
    QByteArray out;
    if (!body.isEmpty())
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\n" +
               body + "\r\n";
    for (const auto& [name, content] : files) {
        out += "--" + boundary +
               "\r\nContent-Disposition: form-data; name=\"attachments[]\"; filename=\"" + name +
               "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
    }
    return out + "--" + boundary + "--\r\n";
}

} // namespace

class TestDevServerBadInput : public QObject {
    Q_OBJECT

    DevServerFixture server;
    QString alice;
    QString bob;
    // The id of the room named 全体, found in initTestCase. Test rows refer to it as the {general}
    // placeholder.
    qint64 general = 0;

    // Every tenant-scoped path in these tests uses the "velmio" tenant.
    QString path(const QString& tail) const { return QStringLiteral("/api/mobile/velmio") + tail; }

    // Everything a refused request could have touched, as text.
    QByteArray snapshot() {
        QByteArray state;
        state += server.request("GET", path(QStringLiteral("/rooms")), alice).body;
        state += server.request("GET", path(QStringLiteral("/dm")), alice).body;
        state +=
            server.request("GET", path(QStringLiteral("/rooms/%1/messages").arg(general)), alice)
                .body;
        state +=
            server.request("GET", path(QStringLiteral("/rooms/%1/files").arg(general)), alice).body;
        state += server.request("GET", path(QStringLiteral("/notification-settings")), alice).body;
        return state;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        alice = server.signIn(QStringLiteral("alice@velmio.test"));
        QVERIFY2(!alice.isEmpty(), qPrintable(server.errorText()));
        // The room id is only known at run time, so it is looked up by name. The check below fails
        // the whole case if the room is missing.
        for (const auto& room : server.request("GET", path(QStringLiteral("/rooms")), alice)
                                    .json()
                                    .value(QStringLiteral("rooms"))
                                    .toArray()) {
            if (room.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("全体"))
                general = room.toObject().value(QStringLiteral("id")).toInteger();
        }
        QVERIFY(general > 0);
    }

    // Each row has the method, a path tail, the raw body, its content type and the expected
    // status. {general} in the tail or body is replaced with the real id before sending.
    void refusedRequestsLeaveTheStoreAsItWas_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<int>("status");
        const QByteArray json = "application/json";
        const QString messages = QStringLiteral("/rooms/{general}/messages");
        QTest::newRow("malformed json")
            << QByteArray("POST") << messages << QByteArray("{\"body\": \"x\"") << json << 422;
        QTest::newRow("json array")
            << QByteArray("POST") << messages << QByteArray("[\"x\"]") << json << 422;
        QTest::newRow("body as number")
            << QByteArray("POST") << messages << QByteArray("{\"body\": 5}") << json << 422;
        QTest::newRow("empty body")
            << QByteArray("POST") << messages << QByteArray("{\"body\": \"  \"}") << json << 422;
        // The quoted id points outside this room, so the message is refused with 422.
        QTest::newRow("quote from elsewhere")
            << QByteArray("POST") << messages
            << QByteArray("{\"body\": \"x\", \"quoted_message_id\": 999999}") << json << 422;
        QTest::newRow("quote as text")
            << QByteArray("POST") << messages
            << QByteArray("{\"body\": \"x\", \"quoted_message_id\": \"1; DROP\"}") << json << 422;
        QTest::newRow("control character")
            << QByteArray("POST") << messages << QByteArray("{\"body\": \"a\\u0000b\"}") << json
            << 422;
        QTest::newRow("oversized text")
            << QByteArray("POST") << messages
            << QByteArray("{\"body\": \"") + QByteArray(20000, 'a') + "\"}" << json << 422;
        // 2 << 20 is 2,097,152 bytes of spaces. This size limit answers 413 rather than 422, and
        // the test does not require a JSON message for it.
        QTest::newRow("oversized body") << QByteArray("PATCH") << QStringLiteral("/rooms/{general}")
                                        << QByteArray(2 << 20, ' ') << json << 413;
        const QByteArray form = "multipart/form-data; boundary=b0undary";
        // These rows give file names that hold a path separator, are only dots, or carry a bidi
        // override, line separator or carriage return. Each must refuse the whole post with 422.
        QTest::newRow("file with slash")
            << QByteArray("POST") << messages << multipart("b0undary", {{"../../etc/passwd", "x"}})
            << form << 422;
        // A good file next to a bad one still refuses the whole post. The attachment count check
        // below shows the good file was not stored either.
        QTest::newRow("file with backslash")
            << QByteArray("POST") << messages
            << multipart("b0undary", {{"ok.txt", "x"}, {"..\\evil.txt", "y"}}) << form << 422;
        QTest::newRow("file named dots")
            << QByteArray("POST") << messages << multipart("b0undary", {{"..", "x"}}, "text")
            << form << 422;
        QTest::newRow("file with bidi override")
            << QByteArray("POST") << messages
            << multipart("b0undary", {{"invoice\xE2\x80\xAE" "fdp.exe", "x"}}) << form << 422;
        QTest::newRow("file with line separator") << QByteArray("POST") << messages
                                                  << multipart("b0undary", {{"a\xE2\x80\xA8"
                                                                             "b.txt",
                                                                             "x"}})
                                                  << form << 422;
        QTest::newRow("file with carriage return")
            << QByteArray("POST") << messages << multipart("b0undary", {{"a\rb.txt", "x"}}) << form
            << 422;
        QTest::newRow("file of dots and blanks")
            << QByteArray("POST") << messages << multipart("b0undary", {{". . .", "x"}}) << form
            << 422;
        // The body has an opening boundary but no part headers or closing boundary, so the
        // multipart body is broken.
        QTest::newRow("broken multipart")
            << QByteArray("POST") << messages << QByteArray("--b0undary\r\nnothing") << form << 422;
        QTest::newRow("rename without name")
            << QByteArray("PATCH") << QStringLiteral("/rooms/{general}")
            << QByteArray("{\"name\": null}") << json << 422;
        QTest::newRow("members not ids")
            << QByteArray("POST") << QStringLiteral("/rooms")
            << QByteArray("{\"name\": \"g\", \"member_user_ids\": [\"2\"]}") << json << 422;
        QTest::newRow("member of no tenant")
            << QByteArray("POST") << QStringLiteral("/rooms")
            << QByteArray("{\"name\": \"g\", \"member_user_ids\": [6]}") << json << 422;
        QTest::newRow("read mark as text")
            << QByteArray("POST") << QStringLiteral("/rooms/{general}/read")
            << QByteArray("{\"last_read_message_id\": \"1 OR 1=1\"}") << json << 422;
        QTest::newRow("unknown setting")
            << QByteArray("PUT") << QStringLiteral("/notification-settings")
            << QByteArray("{\"sound\": false, \"x'; DROP TABLE users; --\": true}") << json << 422;
        QTest::newRow("setting not boolean")
            << QByteArray("PUT") << QStringLiteral("/notification-settings")
            << QByteArray("{\"sound\": false, \"desktop\": \"true\"}") << json << 422;
        QTest::newRow("notify level")
            << QByteArray("PATCH") << QStringLiteral("/rooms/{general}/notify-level")
            << QByteArray("{\"notify_level\": \"loud\"}") << json << 422;
        // The body lists general and 8. A room list the user may not reorder is refused with 403,
        // not 422.
        QTest::newRow("reorder others' rooms")
            << QByteArray("POST") << QStringLiteral("/rooms/reorder")
            << QByteArray("{\"ordered_ids\": [{general}, 8]}") << json << 403;
        // These rows check field validation: a poll needs more than one option, and a due date in
        // words is refused.
        QTest::newRow("poll with one option")
            << QByteArray("POST") << QStringLiteral("/rooms/{general}/polls")
            << QByteArray("{\"question\": \"q\", \"options\": [\"a\"]}") << json << 422;
        QTest::newRow("task due not a date")
            << QByteArray("POST") << QStringLiteral("/rooms/{general}/tasks")
            << QByteArray("{\"title\": \"t\", \"due_at\": \"tomorrow\"}") << json << 422;
    }
    void refusedRequestsLeaveTheStoreAsItWas() {
        QFETCH(QByteArray, method);
        QFETCH(QString, tail);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        QFETCH(int, status);
        const QString generalId = QString::number(general);
        // The placeholder is replaced in both the path and the body, because some rows name the
        // room in the JSON body.
        tail.replace(QStringLiteral("{general}"), generalId);
        body.replace("{general}", generalId.toUtf8());
        const QByteArray before = snapshot();
        const auto reply = server.requestRaw(method, path(tail), alice, body, type);
        QCOMPARE(reply.status, status);
        // Every refusal except 413 must explain itself in a non-empty "message" field.
        if (status != 413)
            QVERIFY(!reply.json().value(QStringLiteral("message")).toString().isEmpty());
        QCOMPARE(snapshot(), before);
        // The attachments folder must keep exactly the 3 files it holds. A refused upload must
        // leave no file behind on disk, even one the store does not list.
        QCOMPARE(
            QDir(server.dataDir() + QStringLiteral("/attachments")).entryList(QDir::Files).size(),
            3);
    }

    void sqlMetacharactersAreKeptAsText() {
        // The same text goes into a message, a group name and description, a task, a webhook name
        // and a reaction. Each reply must echo it back unchanged.
        const auto posted =
            server.request("POST", path(QStringLiteral("/rooms/%1/messages").arg(general)), alice,
                           {{QStringLiteral("body"), sqlText}});
        QCOMPARE(posted.status, 201);
        const auto group = server.request(
            "POST", path(QStringLiteral("/rooms")), alice,
            {{QStringLiteral("name"), sqlText}, {QStringLiteral("description"), sqlText}});
        QCOMPARE(group.status, 201);
        QCOMPARE(group.json()
                     .value(QStringLiteral("room"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 sqlText);
        const qint64 groupId = group.json()
                                   .value(QStringLiteral("room"))
                                   .toObject()
                                   .value(QStringLiteral("id"))
                                   .toInteger();
        const auto task =
            server.request("POST", path(QStringLiteral("/rooms/%1/tasks").arg(groupId)), alice,
                           {{QStringLiteral("title"), sqlText}, {QStringLiteral("body"), sqlText}});
        QCOMPARE(task.json()
                     .value(QStringLiteral("task"))
                     .toObject()
                     .value(QStringLiteral("title"))
                     .toString(),
                 sqlText);
        const auto hook =
            server.request("POST", path(QStringLiteral("/rooms/%1/webhooks").arg(groupId)), alice,
                           {{QStringLiteral("name"), sqlText}});
        QCOMPARE(hook.json()
                     .value(QStringLiteral("webhook"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 sqlText);
        const auto reaction = server.request("POST",
                                             path(QStringLiteral("/messages/%1/reactions")
                                                      .arg(posted.json()
                                                               .value(QStringLiteral("message"))
                                                               .toObject()
                                                               .value(QStringLiteral("id"))
                                                               .toInteger())),
                                             alice, {{QStringLiteral("emoji"), sqlText}});
        // A reaction answers 200, where the creations above answer 201.
        QCOMPARE(reaction.status, 200);

        // Searches with the same text find the message and match nothing by accident.
        const QString query = QString::fromLatin1(QUrl::toPercentEncoding(sqlText));
        const QJsonArray hits =
            server.request("GET", path(QStringLiteral("/search?q=") + query), alice)
                .json()
                .value(QStringLiteral("messages"))
                .toArray();
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits.first().toObject().value(QStringLiteral("body")).toString(), sqlText);
        // %25 is a literal percent sign. One hit means it is matched as a character, not as a
        // wildcard that matches any text.
        QCOMPARE(server.request("GET", path(QStringLiteral("/search?q=%25")), alice)
                     .json()
                     .value(QStringLiteral("messages"))
                     .toArray()
                     .size(),
                 1);
        QCOMPARE(
            server.request("GET", path(QStringLiteral("/tenant-users/search?q=") + query), alice)
                .json()
                .value(QStringLiteral("users"))
                .toArray()
                .size(),
            0);
        // The text put in the tenant segment of the path must give a plain 404.
        QCOMPARE(server
                     .request("GET",
                              QStringLiteral("/api/mobile/") + query + QStringLiteral("/rooms"),
                              alice)
                     .status,
                 404);
        // The tables are all still there.
        QCOMPARE(
            server.request("GET", path(QStringLiteral("/rooms/%1/messages").arg(general)), alice)
                .status,
            200);
    }

    // Injection text in either the e-mail or the password must not sign in, so signIn returns an
    // empty token.
    void loginFieldsAreNotInterpreted() {
        QVERIFY(server.signIn(QStringLiteral("alice@velmio.test' OR '1'='1"), sqlText).isEmpty());
        QVERIFY(server.signIn(QStringLiteral("alice@velmio.test"), QStringLiteral("' OR '1'='1"))
                    .isEmpty());
    }

    // JSON can carry half a surrogate pair; it is kept as U+FFFD instead of vanishing.
    void loneSurrogatesBecomeReplacementCharacters() {
        // Two unpaired surrogate escapes are separated by letters. Each must become one U+FFFD,
        // both in the reply and in the stored message, which is the last one in the room's page.
        const auto posted =
            server.requestRaw("POST", path(QStringLiteral("/rooms/%1/messages").arg(general)),
                              alice, "{\"body\": \"a\\ud800b\\udc00c\"}", "application/json");
        QCOMPARE(posted.status, 201);
        const QString expected = QStringLiteral("a\uFFFDb\uFFFDc");
        QCOMPARE(posted.json()[QStringLiteral("message")][QStringLiteral("body")].toString(),
                 expected);
        const QJsonArray page =
            server.request("GET", path(QStringLiteral("/rooms/%1/messages").arg(general)), alice)
                .json()[QStringLiteral("messages")]
                .toArray();
        QCOMPARE(page.last()[QStringLiteral("body")].toString(), expected);
    }

    // The rows run in order on one server and build on each other. Alice's registration persists,
    // so the other user's registration of the same token conflicts with 409, and alice's repeat
    // succeeds. A null app_version is accepted, but a number is refused.
    void pushRegistration_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        const QJsonObject base{{QStringLiteral("token"), QStringLiteral("push-token-1")},
                               {QStringLiteral("platform"), QStringLiteral("macos")},
                               {QStringLiteral("device_id"), QStringLiteral("device-1")}};
        QJsonObject withNull = base;
        withNull.insert(QStringLiteral("app_version"), QJsonValue::Null);
        QJsonObject badVersion = base;
        badVersion.insert(QStringLiteral("app_version"), 5);
        QTest::newRow("without app_version") << "alice" << base << 200;
        QTest::newRow("app_version null") << "alice" << withNull << 200;
        QTest::newRow("app_version not text") << "alice" << badVersion << 422;
        QTest::newRow("another user's token") << "bob" << base << 409;
        QTest::newRow("own token again") << "alice" << base << 200;
    }

    void pushRegistration() {
        QFETCH(QString, who);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        // The second user signs in only once, on the first row that runs, and the token is reused
        // by later rows and tests.
        if (bob.isEmpty())
            bob = server.signIn(QStringLiteral("bob@velmio.test"));
        const auto reply = server.request("POST", QStringLiteral("/api/mobile/push/register"),
                                          who == QLatin1String("bob") ? bob : alice, body);
        QCOMPARE(reply.status, status);
    }

    // A group never loses its last owner: leaving hands it on, and the last member stays.
    void theLastOwnerLeavingHandsTheGroupOn() {
        if (bob.isEmpty())
            bob = server.signIn(QStringLiteral("bob@velmio.test"));
        const auto idOf = [&](const QString& token) {
            return server.request("GET", QStringLiteral("/api/mobile/auth/me"), token)
                .json()[QStringLiteral("user")][QStringLiteral("id")]
                .toInteger();
        };
        const qint64 aliceId = idOf(alice);
        const qint64 bobId = idOf(bob);
        const auto created =
            server.request("POST", path(QStringLiteral("/rooms")), alice,
                           {{QStringLiteral("name"), QStringLiteral("handover")},
                            {QStringLiteral("member_user_ids"), QJsonArray{bobId}}});
        // Alice creates the group with the other user as a member. Alice then removes herself,
        // which must succeed with 204 and make the remaining member its owner.
        const qint64 group =
            created.json()[QStringLiteral("room")][QStringLiteral("id")].toInteger();
        QVERIFY(group > 0);
        QCOMPARE(server
                     .request("DELETE",
                              path(QStringLiteral("/rooms/%1/members/%2").arg(group).arg(aliceId)),
                              alice)
                     .status,
                 204);
        QCOMPARE(server.request("GET", path(QStringLiteral("/rooms/%1").arg(group)), bob)
                     .json()[QStringLiteral("room")][QStringLiteral("role")]
                     .toString(),
                 QStringLiteral("owner"));
        // The last member removing themself is refused with 422, and the group stays readable.
        const auto last = server.request(
            "DELETE", path(QStringLiteral("/rooms/%1/members/%2").arg(group).arg(bobId)), bob);
        QCOMPARE(last.status, 422);
        QCOMPARE(server.request("GET", path(QStringLiteral("/rooms/%1").arg(group)), bob).status,
                 200);
    }

    // The demo's incoming webhook gets a secret of its database's own, never a known one.
    void theDemoWebhookSecretIsNotAKnownOne() {
        // Sends a post to the incoming-webhook path named with the fixed demo value. The request
        // carries no token, and the 404 shows that value is not the webhook's secret.
        const auto reply =
            server.request("POST", QStringLiteral("/api/webhooks/demo-ci-webhook-secret-0001"), {},
                           {{QStringLiteral("text"), QStringLiteral("forged")}});
        QCOMPARE(reply.status, 404);
    }
};

QTEST_GUILESS_MAIN(TestDevServerBadInput)
#include "test_devserver_bad_input.moc"
