// Tasks and the query that selects a task list.
#include "json_helpers.h"
#include "models/chat_task.h"
#include "models/parse_error.h"
#include "models/task_query.h"

#include <QSet>
#include <QTest>

#include <unordered_set>

using namespace velmio;
using velmio::test::jsonObject;

// Tasks come from ChatTask::fromJson, which throws a ParseError path for wrong types; TaskQuery is
// checked as a key for both Qt and standard hash containers.
class TestTaskRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taskReadsFields() {
        // A chat_room_id given as text and a null message_id parse, and the unreadable
        // completed_at does not fail the task.
        const auto task = ChatTask::fromJson(jsonObject(
            R"({"id": 5, "chat_room_id": "9", "message_id": null, "title": "資料作成",)"
            R"( "body": "詳細", "assignee": {"id": 2, "name": "伊藤", "avatar_url": "https:\/\/a"},)"
            R"( "creator": {"id": 1, "name": "佐藤"}, "due_at": "2024-06-01T09:00:00Z",)"
            R"( "completed_at": "garbage", "status": "done"})"));
        QCOMPARE(task.id, 5);
        QCOMPARE(task.title, "資料作成");
        QCOMPARE(task.assignee->name, "伊藤");
        // The JSON escape \/ reads as a plain slash.
        QCOMPARE(task.assignee->avatarUrl, "https://a");
        QCOMPARE(task.dueAt->toUTC(), QDateTime(QDate(2024, 6, 1), QTime(9, 0), Qt::UTC));
        // isDone follows status "done", and toJson carries it as a computed flag.
        QVERIFY(task.isDone());
        QCOMPARE(task.toJson().value("isDone").toBool(), true);
        QCOMPARE(task.toJson().value("assignee").toObject().value("name").toString(), "伊藤");
    }

    void taskDefaults() {
        // A null creator or assignee is accepted as absent.
        const auto task =
            ChatTask::fromJson(jsonObject(R"({"id": 5, "creator": null, "assignee": null})"));
        QCOMPARE(task.title, "");
        QCOMPARE(task.status, "open");
        QVERIFY(!task.isDone());
        QVERIFY(!task.assignee);
        QVERIFY(!task.dueAt);
        // An absent assignee is written as JSON null.
        QVERIFY(task.toJson().value("assignee").isNull());
    }

    void taskRejects_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        // The task id must be a JSON number, though chat_room_id may be text.
        QTest::newRow("text id") << R"({"id": "5"})"
                                 << "id";
        QTest::newRow("creator a text") << R"({"id": 5, "creator": "佐藤"})"
                                        << "creator";
        // A person object without an id fails at its own id.
        QTest::newRow("creator without id") << R"({"id": 5, "creator": {"name": "a"}})"
                                            << "creator.id";
        QTest::newRow("assignee a list") << R"({"id": 5, "assignee": []})"
                                         << "assignee";
        QTest::newRow("assignee name a number") << R"({"id": 5, "assignee": {"id": 1, "name": 2}})"
                                                << "assignee.name";
        QTest::newRow("body a number") << R"({"id": 5, "body": 1})"
                                       << "body";
        QTest::newRow("status a boolean") << R"({"id": 5, "status": true})"
                                          << "status";
    }
    void taskRejects() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            ChatTask::fromJson(jsonObject(json));
            QFAIL("parsed");
        } catch (const ParseError& error) {
            QCOMPARE(error.path(), path);
        }
    }

    // Two queries are equal only when both the number and the status text match, and equal queries
    // hash alike under the same seed.
    void queriesCompareAndHashByBothFields() {
        const TaskQuery open5{5, QStringLiteral("open")};
        const TaskQuery alsoOpen5{5, QStringLiteral("open")};
        const TaskQuery done5{5, QStringLiteral("done")};
        const TaskQuery open6{6, QStringLiteral("open")};
        QVERIFY(open5 == alsoOpen5);
        QVERIFY(open5 != done5);
        QVERIFY(open5 != open6);
        QCOMPARE(qHash(open5, 17), qHash(alsoOpen5, 17));
        // QSet uses qHash and operator==, so four inserts with one duplicate leave 3.
        QCOMPARE(QSet<TaskQuery>({open5, alsoOpen5, done5, open6}).size(), 3);
        // std::unordered_set needs a std::hash for TaskQuery; the duplicate open5 leaves 2.
        QCOMPARE(std::unordered_set<TaskQuery>({open5, alsoOpen5, done5}).size(), 2u);
    }
};

QTEST_GUILESS_MAIN(TestTaskRecords)
#include "test_task_records.moc"
