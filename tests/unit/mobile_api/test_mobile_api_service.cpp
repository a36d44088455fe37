// Every REST operation against a scripted server: the request each one sends and how it
// reads the answer.
#include "models/parse_error.h"
#include "scripted_http_server.h"
#include "services/api/api_client.h"
#include "services/api/mobile_api_service.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace velmio;
using namespace std::chrono_literals;

using Operation = std::function<QCoro::Task<>(MobileApiService&)>;
// Registers Operation so that a data row can carry a call on the service that returns a coroutine
// task.
Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The tenant code used by every row. Paths under the tenant are therefore expected to start with
// "/api/mobile/acme".
const QString t = QStringLiteral("acme");

// Awaits a task and drops its value, which turns any Task<T> into Task<> so that every operation
// fits the one Operation type. An exception thrown by the task still reaches whoever awaits the
// result.
template <typename T> QCoro::Task<> discard(QCoro::Task<T> task) {
    co_await std::move(task);
}

// An operation whose result the row does not look at.
template <typename F> Operation op(F call) {
    // The lambda holds a copy of `call`, so the Operation stays valid after the row is built.
    // Calls that already return Task<> are wrapped in Operation directly instead of going through
    // op.
    return [call](MobileApiService& api) -> QCoro::Task<> { return discard(call(api)); };
}

// Parses a JSON literal into an object. Input that is not a JSON object yields an empty object.
QJsonObject obj(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

// Record fixtures: a room, a message and a task. The data table wraps each one under a "room",
// "message" or "task" key to build an answer the service can read.
const char* roomJson = R"({"id":5,"type":"group","name":"general"})";
const char* messageJson = R"({"id":9,"chat_room_id":5,"user_id":1,"body":"hi"})";
const char* taskJson = R"({"id":3,"title":"do","status":"open"})";

// Returns true only when awaiting the task throws ParseError, and false when the task completes.
// Any other exception leaves this function and fails the calling test.
template <typename T> bool failsWith(QCoro::Task<T> task) {
    try {
        test::await(std::move(task));
    } catch (const ParseError&) {
        return true;
    }
    return false;
}

} // namespace

// Each test gets a new server, client and service from init() and gives them up in cleanup(), so
// queued answers and recorded requests never carry over from one test to the next.
class TestMobileApiService : public QObject {
    Q_OBJECT

private:
    // A local HTTP server. It replies with queued responses in order and records each request it
    // receives.
    std::unique_ptr<test::ScriptedHttpServer> m_server;
    std::unique_ptr<ApiClient> m_client;
    // The service under test. It is given a raw pointer to m_client, so it must not outlive the
    // client.
    std::unique_ptr<MobileApiService> m_api;

    MobileApiService& api() { return *m_api; }
    // Queues one JSON answer with the default status for the next request.
    void answer(const char* json) { m_server->enqueue(test::ScriptedResponse::json(obj(json))); }

private Q_SLOTS:
    // listen() must succeed before baseUrl() is read, because the client's API base address comes
    // from it.
    void init() {
        m_server = std::make_unique<test::ScriptedHttpServer>();
        QVERIFY(m_server->listen());
        AppConfig config;
        config.apiBaseUrl = m_server->baseUrl();
        m_client = std::make_unique<ApiClient>(config, nullptr);
        m_api = std::make_unique<MobileApiService>(m_client.get());
    }

    // Destroys the objects in the reverse order of their dependencies. The service goes first
    // because it points at the client, and the server goes last.
    void cleanup() {
        m_api.reset();
        m_client.reset();
        m_server.reset();
    }

    // Each row holds the answer to queue, the call to make, and the method, path, fully decoded
    // query and compact JSON body that the call must send. An empty body column means the raw body
    // must also be empty.
    void sendsEachOperationsRequest_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        // Answers for operations that read a record back. A bare "{}" would leave those operations
        // nothing to parse.
        const QByteArray room = QByteArray(R"({"room":)") + roomJson + "}";
        const QByteArray message = QByteArray(R"({"message":)") + messageJson + "}";
        const QByteArray task = QByteArray(R"({"task":)") + taskJson + "}";
        const QString p = QStringLiteral("/api/mobile/acme");
        // Names each row through QTest::newRow so that the values streamed after it fill the
        // columns in order.
        auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };

        row("fetchRooms") << QByteArray("{}") << op([](auto& a) { return a.fetchRooms(t); })
                          << QByteArray("GET") << p + "/rooms" << QString() << QByteArray();
        row("fetchDmList") << QByteArray("{}") << op([](auto& a) { return a.fetchDmList(t); })
                           << QByteArray("GET") << p + "/dm" << QString() << QByteArray();
        row("startDirectDm") << room << op([](auto& a) { return a.startDirectDm(t, 12); })
                             << QByteArray("POST") << p + "/dm/start" << QString()
                             << QByteArray(R"({"user_id":12})");
        row("fetchRoom") << QByteArray(R"({"room":{"id":5}})")
                         << op([](auto& a) { return a.fetchRoom(t, 5); }) << QByteArray("GET")
                         << p + "/rooms/5" << QString() << QByteArray();
        // With no before_id, only limit=50 is sent.
        row("fetchMessages first page")
            << QByteArray("{}") << op([](auto& a) { return a.fetchMessages(t, 5); })
            << QByteArray("GET") << p + "/rooms/5/messages" << QStringLiteral("limit=50")
            << QByteArray();
        // Passing a message id as the third argument adds before_id ahead of limit in the query.
        row("fetchMessages older")
            << QByteArray("{}") << op([](auto& a) { return a.fetchMessages(t, 5, 123); })
            << QByteArray("GET") << p + "/rooms/5/messages"
            << QStringLiteral("before_id=123&limit=50") << QByteArray();
        row("editMessage") << message
                           << op([](auto& a) { return a.editMessage(t, 9, QStringLiteral("new")); })
                           << QByteArray("PATCH") << p + "/messages/9" << QString()
                           << QByteArray(R"({"body":"new"})");
        // deleteMessage is wrapped in Operation directly, without op. The same holds for markRead,
        // deleteAttachment, addMember, removeMember, updateRoom, deleteRoom, reorderRooms,
        // deleteWebhook and reportPresence.
        row("deleteMessage") << QByteArray("{}")
                             << Operation([](auto& a) { return a.deleteMessage(t, 9); })
                             << QByteArray("DELETE") << p + "/messages/9" << QString()
                             << QByteArray();
        row("markRead") << QByteArray("{}")
                        << Operation([](auto& a) { return a.markRead(t, 5, 77); })
                        << QByteArray("POST") << p + "/rooms/5/read" << QString()
                        << QByteArray(R"({"last_read_message_id":77})");
        row("fetchReceipts") << QByteArray("{}")
                             << op([](auto& a) { return a.fetchReceipts(t, 5); })
                             << QByteArray("GET") << p + "/rooms/5/receipts" << QString()
                             << QByteArray();
        // The emoji is compared as the UTF-8 bytes of the JSON text.
        row("toggleReaction") << QByteArray("{}") << op([](auto& a) {
            return a.toggleReaction(t, 9, QStringLiteral("👍"));
        }) << QByteArray("POST")
                              << p + "/messages/9/reactions" << QString()
                              << QStringLiteral(R"({"emoji":"👍"})").toUtf8();
        row("togglePin") << QByteArray("{}") << op([](auto& a) { return a.togglePin(t, 9); })
                         << QByteArray("POST") << p + "/messages/9/pin" << QString()
                         << QByteArray();
        row("fetchPinned") << QByteArray("{}") << op([](auto& a) { return a.fetchPinned(t, 5); })
                           << QByteArray("GET") << p + "/rooms/5/pinned" << QString()
                           << QByteArray();
        // The expected keys are in alphabetical order because the sent body is parsed and written
        // out again before the comparison, and QJsonObject keeps its keys sorted.
        row("createPoll") << message << op([](auto& a) {
            return a.createPoll(t, 5, true, {QStringLiteral("a"), QStringLiteral("b")},
                                QStringLiteral("Q?"));
        }) << QByteArray("POST")
                          << p + "/rooms/5/polls" << QString()
                          << QByteArray(R"({"multiple":true,"options":["a","b"],"question":"Q?"})");
        row("votePoll") << QByteArray("{}") << op([](auto& a) { return a.votePoll(t, 4, 1); })
                        << QByteArray("POST") << p + "/polls/4/vote" << QString()
                        << QByteArray(R"({"option_index":1})");
        row("fetchRoomFiles") << QByteArray("{}")
                              << op([](auto& a) { return a.fetchRoomFiles(t, 5); })
                              << QByteArray("GET") << p + "/rooms/5/files" << QString()
                              << QByteArray();
        row("deleteAttachment") << QByteArray("{}")
                                << Operation([](auto& a) { return a.deleteAttachment(t, 8); })
                                << QByteArray("DELETE") << p + "/attachments/8" << QString()
                                << QByteArray();
        // addMember sends the role "member" alongside the user id, although the call does not pass
        // a role.
        row("addMember") << QByteArray("{}")
                         << Operation([](auto& a) { return a.addMember(t, 5, 12); })
                         << QByteArray("POST") << p + "/rooms/5/members" << QString()
                         << QByteArray(R"({"role":"member","user_id":12})");
        row("removeMember") << QByteArray("{}")
                            << Operation([](auto& a) { return a.removeMember(t, 5, 12); })
                            << QByteArray("DELETE") << p + "/rooms/5/members/12" << QString()
                            << QByteArray();
        row("createGroup with description")
            << room << op([](auto& a) {
                   return a.createGroup(t, QStringLiteral("d"), {1, 2}, QStringLiteral("n"));
               })
            << QByteArray("POST") << p + "/rooms" << QString()
            << QByteArray(R"({"description":"d","member_user_ids":[1,2],"name":"n"})");
        // A nullopt description leaves the key out entirely, while an empty member list is still
        // sent as [].
        row("createGroup without description")
            << room
            << op([](auto& a) { return a.createGroup(t, std::nullopt, {}, QStringLiteral("n")); })
            << QByteArray("POST") << p + "/rooms" << QString()
            << QByteArray(R"({"member_user_ids":[],"name":"n"})");
        // Unlike createGroup's nullopt, an empty QString description is sent as "".
        row("updateRoom") << QByteArray("{}") << Operation([](auto& a) {
            return a.updateRoom(t, 5, QString(), QStringLiteral("n"));
        }) << QByteArray("PATCH")
                          << p + "/rooms/5" << QString()
                          << QByteArray(R"({"description":"","name":"n"})");
        row("deleteRoom") << QByteArray("{}")
                          << Operation([](auto& a) { return a.deleteRoom(t, 5); })
                          << QByteArray("DELETE") << p + "/rooms/5" << QString() << QByteArray();
        row("toggleRoomFavorite") << QByteArray("{}")
                                  << op([](auto& a) { return a.toggleRoomFavorite(t, 5); })
                                  << QByteArray("PATCH") << p + "/rooms/5/favorite" << QString()
                                  << QByteArray();
        row("updateRoomNotifyLevel")
            << QByteArray("{}")
            << op([](auto& a) { return a.updateRoomNotifyLevel(t, 5, QStringLiteral("mention")); })
            << QByteArray("PATCH") << p + "/rooms/5/notify-level" << QString()
            << QByteArray(R"({"notify_level":"mention"})");
        row("reorderRooms") << QByteArray("{}") << Operation([](auto& a) {
            return a.reorderRooms(t, {3, 1, 2});
        }) << QByteArray("POST")
                            << p + "/rooms/reorder" << QString()
                            << QByteArray(R"({"ordered_ids":[3,1,2]})");
        row("fetchWebhooks") << QByteArray("{}")
                             << op([](auto& a) { return a.fetchWebhooks(t, 5); })
                             << QByteArray("GET") << p + "/rooms/5/webhooks" << QString()
                             << QByteArray();
        row("createWebhook") << QByteArray(R"({"webhook":{"id":1}})") << op([](auto& a) {
            return a.createWebhook(t, 5, QStringLiteral("ci"));
        }) << QByteArray("POST")
                             << p + "/rooms/5/webhooks" << QString()
                             << QByteArray(R"({"name":"ci"})");
        row("deleteWebhook") << QByteArray("{}")
                             << Operation([](auto& a) { return a.deleteWebhook(t, 6); })
                             << QByteArray("DELETE") << p + "/webhooks/6" << QString()
                             << QByteArray();
        row("fetchTasks") << QByteArray("{}")
                          << op([](auto& a) { return a.fetchTasks(t, 5, QStringLiteral("done")); })
                          << QByteArray("GET") << p + "/rooms/5/tasks"
                          << QStringLiteral("status=done") << QByteArray();
        // A local-time due date is sent with milliseconds and without a zone offset, as in
        // "2024-05-01T18:00:00.000".
        row("createTask") << task << op([](auto& a) {
            return a.createTask(t, 5, QStringLiteral("b"),
                                QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::LocalTime),
                                QStringLiteral("do"));
        }) << QByteArray("POST")
                          << p + "/rooms/5/tasks" << QString()
                          << QByteArray(
                                 R"({"body":"b","due_at":"2024-05-01T18:00:00.000","title":"do"})");
        // A nullopt body or due date leaves its key out, so only the title is sent.
        row("createTask title only") << task << op([](auto& a) {
            return a.createTask(t, 5, std::nullopt, std::nullopt, QStringLiteral("do"));
        }) << QByteArray("POST") << p + "/rooms/5/tasks"
                                     << QString() << QByteArray(R"({"title":"do"})");
        row("updateTask") << task
                          << op([](auto& a) { return a.updateTask(t, 3, QStringLiteral("done")); })
                          << QByteArray("PATCH") << p + "/tasks/3" << QString()
                          << QByteArray(R"({"status":"done"})");
        // The query is compared after full decoding, so the Japanese search text is checked as
        // written rather than in its percent-encoded form.
        row("search") << QByteArray("{}")
                      << op([](auto& a) { return a.search(t, QStringLiteral("会議")); })
                      << QByteArray("GET") << p + "/search" << QStringLiteral("q=会議")
                      << QByteArray();
        row("searchTenantUsers plain")
            << QByteArray("{}")
            << op([](auto& a) { return a.searchTenantUsers(t, QStringLiteral("al")); })
            << QByteArray("GET") << p + "/tenant-users/search" << QStringLiteral("q=al")
            << QByteArray();
        // The optional filters follow q in this order, and a true include_self is sent as 1.
        row("searchTenantUsers all options")
            << QByteArray("{}")
            << op([](auto& a) { return a.searchTenantUsers(t, QStringLiteral("al"), 5, true); })
            << QByteArray("GET") << p + "/tenant-users/search"
            << QStringLiteral("q=al&exclude_room_id=5&include_self=1") << QByteArray();
        row("fetchNotificationSettings")
            << QByteArray("{}") << op([](auto& a) { return a.fetchNotificationSettings(t); })
            << QByteArray("GET") << p + "/notification-settings" << QString() << QByteArray();
        row("updateNotificationSettings") << QByteArray("{}") << op([](auto& a) {
            return a.updateNotificationSettings(t, QStringLiteral("dm_push"), false);
        }) << QByteArray("PUT") << p + "/notification-settings"
                                          << QString() << QByteArray(R"({"dm_push":false})");
        // setDnd and reportPresence take no tenant, so their paths have no tenant segment.
        row("setDnd") << QByteArray("{}") << op([](auto& a) { return a.setDnd(30); })
                      << QByteArray("POST") << QStringLiteral("/api/mobile/dnd") << QString()
                      << QByteArray(R"({"minutes":30})");
        row("reportPresence") << QByteArray("{}") << Operation([](auto& a) {
            return a.reportPresence(true, QStringLiteral("ab12"));
        }) << QByteArray("POST")
                              << QStringLiteral("/api/mobile/presence") << QString()
                              << QByteArray(R"({"away":true,"device_id":"ab12"})");
    }

    void sendsEachOperationsRequest() {
        QFETCH(QByteArray, answer);
        QFETCH(Operation, operation);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        // Queues the row's answer before running the call, because the call awaits the reply to
        // its single request.
        m_server->enqueue(test::ScriptedResponse::json(QJsonDocument::fromJson(answer).object()));
        test::await(operation(api()));

        // Exactly one request is expected, which also rules out retries or extra calls.
        QCOMPARE(m_server->requests().size(), 1);
        const auto request = m_server->last();
        QCOMPARE(request.method, method);
        QCOMPARE(request.path, path);
        QCOMPARE(request.query.toString(QUrl::FullyDecoded), query);
        // The sent JSON is re-serialised compactly, so spacing and key order do not matter. When
        // no body is expected, the raw bytes are compared so that any body at all fails the row.
        const QByteArray sent =
            body.isEmpty() ? request.body
                           : QJsonDocument::fromJson(request.body).toJson(QJsonDocument::Compact);
        QCOMPARE(sent, body);
    }

    // A missing list key reads as an empty list. An element of the wrong type, a wrong-shaped
    // record, or text that is not JSON fails the whole call with ParseError.
    void readsListsAndObjectsByTheAnswerConventions() {
        answer("{}");
        QCOMPARE(test::await(api().fetchRooms(t)).size(), 0);
        answer(R"({"rooms":[{"id":1},{"id":2,"type":"direct"}]})");
        const auto rooms = test::await(api().fetchRooms(t));
        QCOMPARE(rooms.size(), 2);
        QCOMPARE(rooms[1].type, QStringLiteral("direct"));

        // A single non-object element in the list fails the whole fetch.
        answer(R"({"rooms":[{"id":1},3]})");
        QVERIFY(failsWith(api().fetchRooms(t)));
        answer(R"({"receipts":[{"user_id":1,"last_read_message_id":2},"x"]})");
        QVERIFY(failsWith(api().fetchReceipts(t, 5)));
        answer(R"({"users":[{"id":4},"x"]})");
        QVERIFY(failsWith(api().searchTenantUsers(t, QStringLiteral("a"))));
        // editMessage needs a "message" object in the answer. An answer without one fails even
        // though the request itself succeeded.
        answer(R"({"ok":true})");
        QVERIFY(failsWith(api().editMessage(t, 9, QStringLiteral("b"))));
        answer(R"({"webhook":"made"})");
        QVERIFY(failsWith(api().createWebhook(t, 5, QStringLiteral("ci"))));
        // A 200 reply whose body is not JSON counts as a parse failure, not as an HTTP failure.
        m_server->enqueue(test::ScriptedResponse::text("not json", 200));
        QVERIFY(failsWith(api().fetchDmList(t)));

        // A null "settings" value reads as empty settings, but a string value fails.
        answer(R"({"settings":null})");
        QVERIFY(test::await(api().fetchNotificationSettings(t)).isEmpty());
        answer(R"({"settings":"on"})");
        QVERIFY(failsWith(api().fetchNotificationSettings(t)));
    }

    // Records are read leniently field by field. A receipt without a usable reader or message id
    // is dropped, and a user with a bad id is kept with id 0.
    void answersBecomeRecords() {
        // Receipts that name no reader are left out instead of failing the rest.
        answer(
            R"({"receipts":[{"user_id":1,"last_read_message_id":80},{"user_id":2},)"
            R"({"user_id":"x","last_read_message_id":5},{"user_id":3,"last_read_message_id":81}]})");
        // Of the four receipts, only users 1 and 3 are kept. User 2 has no last_read_message_id,
        // and "x" is not an integer user id.
        const auto receipts = test::await(api().fetchReceipts(t, 5));
        QCOMPARE(receipts.size(), 2);
        QCOMPARE(receipts[0].userId, 1);
        QCOMPARE(receipts[1].lastReadMessageId, 81);

        // A null pinned_at after the toggle means the message is no longer pinned.
        answer(R"({"message_id":9,"pinned_at":null,"pinned_by":null})");
        QVERIFY(!test::await(api().togglePin(t, 9)).isPinned());

        // The hit names no room, so its label falls back to "(DM)".
        answer(R"({"query":"会議","messages":[{"id":340,"chat_room_id":12,"body":"会議"}]})");
        const auto hits = test::await(api().search(t, QStringLiteral("会議")));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].message.chatRoomId, 12);
        QCOMPARE(hits[0].roomLabel(), QStringLiteral("(DM)"));

        // One user whose id is no integer keeps id 0 (screens skip it) and spoils no other row.
        answer(R"({"users":[{"id":4,"name":"Al","email":"al@x.test"},{"id":"x","name":"Bo"},)"
               R"({"id":"6","name":"Cy"}]})");
        // The id "6" written as text is read as 6, while "x" becomes 0. All three users are kept.
        const auto users = test::await(api().searchTenantUsers(t, QStringLiteral("a")));
        QCOMPARE(users.size(), 3);
        QCOMPARE(users[0].name, QStringLiteral("Al"));
        QCOMPARE(users[1].id, 0);
        QCOMPARE(users[1].name, QStringLiteral("Bo"));
        QCOMPARE(users[2].id, 6);

        answer(R"({"webhooks":[{"id":6,"name":"ci","url":"u"}]})");
        QCOMPARE(test::await(api().fetchWebhooks(t, 5)).value(0).name, QStringLiteral("ci"));
        // The JSON reader turns the escaped slashes back into plain "/" in the url.
        answer(R"({"webhook":{"id":7,"name":"ci","url":"https:\/\/x\/hook"}})");
        QCOMPARE(test::await(api().createWebhook(t, 5, QStringLiteral("ci"))).url,
                 QStringLiteral("https://x/hook"));
        // A created webhook without an id fails instead of yielding a record.
        answer(R"({"webhook":{"name":"no id"}})");
        QVERIFY(failsWith(api().createWebhook(t, 5, QStringLiteral("ci"))));

        // Only a JSON boolean true counts as on. The text "true" reads as off.
        answer(R"({"settings":{"sound":true,"desktop":"true"}})");
        const auto settings =
            test::await(api().updateNotificationSettings(t, QStringLiteral("sound"), true));
        QVERIFY(settings.isOn(QStringLiteral("sound")));
        QVERIFY(!settings.isOn(QStringLiteral("desktop")));
    }

    // When the answer has no notify_level, the level that was requested is returned. A level
    // present in the answer is returned instead.
    void readsSingleValues() {
        answer("{}");
        QCOMPARE(test::await(api().updateRoomNotifyLevel(t, 5, QStringLiteral("none"))),
                 QStringLiteral("none"));
        answer(R"({"notify_level":"all"})");
        QCOMPARE(test::await(api().updateRoomNotifyLevel(t, 5, QStringLiteral("none"))),
                 QStringLiteral("all"));

        // Both a null favorited_at and one that cannot be parsed as a time yield nullopt, not a
        // failure.
        answer(R"({"favorited_at":null})");
        QCOMPARE(test::await(api().toggleRoomFavorite(t, 5)).has_value(), false);
        answer(R"({"favorited_at":"not a time"})");
        QCOMPARE(test::await(api().toggleRoomFavorite(t, 5)).has_value(), false);
        answer(R"({"favorited_at":"2024-05-01T09:30:00+09:00"})");
        const auto favorited = test::await(api().toggleRoomFavorite(t, 5));
        QVERIFY(favorited.has_value());
        QCOMPARE(favorited->offsetFromUtc(), 9 * 3600); // kept as written, not made local
        QCOMPARE(favorited->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(0, 30), Qt::UTC));
    }

    // The tally can arrive as an object keyed by option index or as a list whose positions are the
    // indexes. Each expected entry reads as index:count:voters.
    void readsTheVoteTallyStrictly_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("tally"); // index:count:voters; ..., or "fails"
        QTest::newRow("object keys 0 and 2")
            << QByteArray(
                   R"({"tally":{"0":{"count":1,"user_ids":[4]},"2":{"count":2,"user_ids":[5,6]}}})")
            << QStringLiteral("0:1:4;2:2:5,6");
        QTest::newRow("list") << QByteArray(R"({"tally":[{"count":1},{"count":0,"user_ids":[]}]})")
                              << QStringLiteral("0:1:;1:0:");
        // Keys that are not non-negative integers are skipped, as are entries that are not
        // objects. An empty object keeps its index with count 0 and no voters.
        QTest::newRow("odd keys and entries skipped")
            << QByteArray(R"({"tally":{"x":{"count":1},"-1":{"count":1},"3":5,"1":{}}})")
            << QStringLiteral("1:0:");
        // Voter ids are read from numbers, numeric text and whole-number doubles. Text that is not
        // a number, and null, become 0 and are still kept.
        QTest::newRow("voters read from their text")
            << QByteArray(R"({"tally":[{"count":3,"user_ids":[7,"8",2.0,"x",null]}]})")
            << QStringLiteral("0:3:7,8,2,0,0");
        // A user_ids value that is not a list gives no voters, but the entry is still kept.
        QTest::newRow("voters not a list")
            << QByteArray(R"({"tally":[{"count":1,"user_ids":"7"}]})") << QStringLiteral("0:1:");
        // A tally that is neither an object nor a list reads as empty, so the joined result is an
        // empty string.
        QTest::newRow("no tally") << QByteArray(R"({"tally":"none"})") << QString();
        // Unlike voter ids, the count must be an integral JSON number. A count given as text or as
        // a fraction fails the call.
        QTest::newRow("count as text fails")
            << QByteArray(R"({"tally":[{"count":"3"}]})") << QStringLiteral("fails");
        QTest::newRow("fractional count fails")
            << QByteArray(R"({"tally":[{"count":1.5}]})") << QStringLiteral("fails");
    }

    // Rebuilds the tally as text in the same index:count:voters form as the data column. Entries
    // are taken in the result's iteration order and joined with ';'.
    void readsTheVoteTallyStrictly() {
        QFETCH(QByteArray, answer);
        QFETCH(QString, tally);
        m_server->enqueue(test::ScriptedResponse::json(QJsonDocument::fromJson(answer).object()));
        if (tally == QLatin1String("fails")) {
            QVERIFY(failsWith(api().votePoll(t, 4, 0)));
            return;
        }
        QStringList entries;
        const auto result = test::await(api().votePoll(t, 4, 0));
        for (auto it = result.begin(); it != result.end(); ++it) {
            QStringList voters;
            for (const qint64 voter : it->userIds)
                voters.append(QString::number(voter));
            entries.append(QStringLiteral("%1:%2:%3")
                               .arg(it.key())
                               .arg(it->count)
                               .arg(voters.join(QLatin1Char(','))));
        }
        QCOMPARE(entries.join(QLatin1Char(';')), tally);
    }

    void postsFilesAsStreamedParts() {
        QTemporaryDir dir;
        // The name has a space, double quotes and non-ASCII characters, which tests how the part's
        // filename is encoded.
        const QString picture = dir.filePath(QStringLiteral("写真 \"1\".png"));
        const QString data = dir.filePath(QStringLiteral("notes.unknownext"));
        {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x89PNG-bytes");
        }
        {
            QFile file(data);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("plain");
        }
        // Queues the answer that a successful post returns, with the message record under a
        // "message" key.
        answer((QByteArray(R"({"message":)") + messageJson + "}").constData());
        const ChatMessage posted =
            test::await(api().postMessage(t, 5, {picture, data}, QString(), std::nullopt));
        QCOMPARE(posted.id, 9);

        const auto request = m_server->last();
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const auto parts = request.formParts();
        QCOMPARE(parts.size(), 2); // no "body" field for a message of files only
        QCOMPARE(parts[0].name, QByteArray("attachments[]"));
        // The double quotes in the name are sent as %22, while the rest of the name stays as
        // UTF-8.
        QCOMPARE(parts[0].fileName, QStringLiteral("写真 %221%22.png").toUtf8());
        QCOMPARE(parts[0].contentType, QByteArray("image/png"));
        QCOMPARE(parts[0].body, QByteArray("\x89PNG-bytes"));
        QCOMPARE(parts[1].name, QByteArray("attachments[]"));
        QCOMPARE(parts[1].fileName, QByteArray("notes.unknownext"));
        // An extension with no known type is sent as application/octet-stream.
        QCOMPARE(parts[1].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[1].body, QByteArray("plain"));
    }

    // Text goes out as a "body" part and the quoted message id as a decimal "quoted_message_id"
    // part, in that order. With no files, these are the only two parts.
    void postsTextAndQuoteBeforeFiles() {
        answer((QByteArray(R"({"message":)") + messageJson + "}").constData());
        test::await(api().postMessage(t, 5, {}, QStringLiteral("こんにちは"), 41));
        const auto parts = m_server->last().formParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("body"));
        QCOMPARE(parts[0].body, QStringLiteral("こんにちは").toUtf8());
        QCOMPARE(parts[1].name, QByteArray("quoted_message_id"));
        QCOMPARE(parts[1].body, QByteArray("41"));
    }

    // A missing file must raise an ApiError whose text names the file, and no request may reach
    // the server.
    void unreadableFileFailsBeforeSending() {
        QTemporaryDir dir;
        try {
            test::await(api().postMessage(t, 5, {dir.filePath(QStringLiteral("missing.png"))},
                                          QStringLiteral("hi"), std::nullopt));
            QFAIL("the post did not fail");
        } catch (const ApiError& error) {
            QVERIFY2(error.text().contains(QStringLiteral("missing.png")),
                     qPrintable(error.text()));
        }
        QCOMPARE(m_server->requests().size(), 0);
    }

    // An error status travels inside the ApiError the caller catches, here as 404.
    void failuresReachTheCaller() {
        m_server->enqueue(test::ScriptedResponse::json(obj(R"({"message":"gone"})"), 404));
        try {
            test::await(api().fetchRoom(t, 5));
            QFAIL("no failure");
        } catch (const ApiError& error) {
            QCOMPARE(error.status(), std::optional<int>(404));
        }
    }

    // A failed do-not-disturb change reaches the caller, who shows it; presence is only
    // best effort and swallows its failures.
    void dndFailsLoudlyPresenceQuietly() {
        // The dnd_until value is returned as the text it arrived as, not parsed into a time.
        answer(R"({"dnd_until":"2024-05-01T10:00:00Z"})");
        QCOMPARE(test::await(api().setDnd(60)),
                 std::optional<QString>(QStringLiteral("2024-05-01T10:00:00Z")));
        answer(R"({"dnd_until":null})");
        QCOMPARE(test::await(api().setDnd(0)), std::nullopt);
        // A 500 reply makes setDnd throw, while the same reply to reportPresence must not throw.
        m_server->enqueue(test::ScriptedResponse::text("boom", 500));
        QVERIFY_THROWS_EXCEPTION(ApiError, test::await(api().setDnd(60)));
        m_server->enqueue(test::ScriptedResponse::text("boom", 500));
        test::await(api().reportPresence(false, QStringLiteral("d")));

        // With the server gone, requests can no longer connect. setDnd still throws, and
        // reportPresence still returns normally.
        m_server.reset(); // unreachable from here on
        QVERIFY_THROWS_EXCEPTION(ApiError, test::await(api().setDnd(60)));
        test::await(api().reportPresence(true, QStringLiteral("d")));
    }

    // The attachment address is built from the base URL, the tenant and the id, without sending
    // any request.
    void attachmentUrlNeedsNoRequest() {
        QCOMPARE(api().attachmentUrl(t, 8), QUrl(m_server->baseUrl().toString() +
                                                 QStringLiteral("/api/mobile/acme/attachments/8")));
        QCOMPARE(m_server->requests().size(), 0);
    }

    // "/" and "?" in the tenant code are percent-encoded so the code stays one path segment and
    // adds no query. A tenant of ".." is refused before sending, so the request count stays at the
    // one fetch.
    void tenantCodeStaysOneSegment() {
        test::await(api().fetchRooms(QStringLiteral("a/b?c")));
        QCOMPARE(m_server->last().path, QStringLiteral("/api/mobile/a%2Fb%3Fc/rooms"));
        QVERIFY(m_server->last().query.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ApiError, test::await(api().fetchRooms(QStringLiteral(".."))));
        QCOMPARE(m_server->requests().size(), 1);
    }
};

// Runs the tests without a GUI application because no test here creates a widget.
QTEST_GUILESS_MAIN(TestMobileApiService)
#include "test_mobile_api_service.moc"
