// Whatever JSON value arrives in whatever field, a factory gives a record or a ParseError.
#include "json_helpers.h"
#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/chat_task.h"
#include "models/message_page.h"
#include "models/parse_error.h"
#include "models/room_detail.h"
#include "models/tenant.h"

#include <QTest>

#include <functional>

using namespace velmio;
using velmio::test::jsonObject;
using velmio::test::jsonValue;

using Factory = std::function<QJsonObject(const QJsonObject&)>;
// Registers the function type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Factory)

namespace {

// Wraps fromJson and toJson in one call so records of different types fit the same column. Calling
// toJson also writes each parsed record back out.
template <class Record> Factory factory() {
    return [](const QJsonObject& json) { return Record::fromJson(json).toJson(); };
}

// Twenty-eight values are tried at every path. "undefined" removes the key. The rest cover each
// JSON type, boundary and fractional numbers, numeric and malformed date texts, and arrays and
// objects holding wrong or odd contents.
const QStringList oddValues = {
    "undefined",
    "null",
    "true",
    "false",
    "0",
    "-1",
    "1.5",
    "-0.5",
    "1e300",
    "-1e300",
    "9223372036854775807",
    "\"\"",
    "\" \"",
    "\"x\"",
    "\"12\"",
    "\"-0x8000000000000000\"",
    "\"2024-02-30T25:61:61+99:99\"",
    "\"+999999-01-01\"",
    "\"2024-01-01T00:00:00.\"",
    "[]",
    "[null]",
    "[1, \"a\", {}, []]",
    "[{}]",
    "[{\"id\": \"x\"}]",
    "{}",
    "{\"a\": 1}",
    "{\"0\": {}, \"-1\": {}, \"x\": 1, \"99999999999999999999\": {}}",
    "{\"id\": 1, \"name\": 2}",
};

// Replaces the value at a dotted path ("room.members"); "undefined" removes it.
QJsonObject withValue(QJsonObject json, QStringView path, const QJsonValue& value) {
    // For "partner.id", dot is 7, the key is "partner", and the rest "id" is set inside that
    // object. With no dot, indexOf gives -1 and left(-1) keeps the whole path as the key.
    const qsizetype dot = path.indexOf(u'.');
    const QString key = path.left(dot).toString();
    if (dot >= 0) {
        // If the parent is missing or not an object, toObject gives an empty object, so the
        // mutation builds the parent instead of skipping it.
        json.insert(key, withValue(json.value(key).toObject(), path.mid(dot + 1), value));
    } else if (value.isUndefined()) {
        json.remove(key);
    } else {
        json.insert(key, value);
    }
    return json;
}

} // namespace

// Feeds odd JSON values into each field of many record types to show that parsing either succeeds
// or raises a ParseError, and nothing else.
class TestAnyValue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each base JSON already holds the nested objects and lists that the dotted paths mutate, so
    // the deeper keys are actually reached.
    void recordOrParseError_data() {
        QTest::addColumn<Factory>("parse");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("keys");
        QTest::newRow("user") << factory<AppUser>() << R"({"id": 1})"
                              << "id name email avatar_url dnd_until notification_settings";
        QTest::newRow("tenant") << factory<Tenant>() << R"({"code": "c", "name": "n"})"
                                << "code name role logo_url unread_count";
        QTest::newRow("room")
            << factory<Room>()
            << R"({"id": 1, "type": "group_dm", "partner": {"id": 2}, "partners": [{"id": 3}]})"
            << "id type name description last_message_at last_message_excerpt unread_count "
               "partner partner.id partner.name partners notify_level favorited_at is_self_dm "
               "icon_path role";
        QTest::newRow("room detail")
            << factory<RoomDetail>()
            << R"({"room": {"id": 1, "members": [{"id": 2}]}, "current_membership": {}})"
            << "room room.id room.members room.notify_level current_membership "
               "current_membership.role current_membership.notify_level "
               "current_membership.favorited_at current_membership.last_read_message_id";
        QTest::newRow("message page")
            << factory<MessagePage>() << R"({"messages": [{"id": 1}], "has_more": true})"
            << "messages has_more";
        QTest::newRow("message")
            << factory<ChatMessage>()
            << R"({"id": 1, "user": {}, "quoted_message": {"user": {}}, "poll": {"tally": {}}})"
            << "id chat_room_id user_id type user user.name user.avatar_url user.is_bot body "
               "attachments mentions reaction_summary quoted_message quoted_message.body "
               "quoted_message.user quoted_message.user.name poll poll.id poll.question "
               "poll.options poll.multiple poll.closes_at poll.tally link_previews edited_at "
               "pinned_at pinned_by created_at updated_at";
        QTest::newRow("attachment") << factory<MessageAttachment>() << "{}"
                                    << "id original_name mime_type size_bytes path";
        QTest::newRow("reaction") << factory<ReactionSummary>() << "{}"
                                  << "emoji count";
        QTest::newRow("preview") << factory<LinkPreview>() << R"({"url": "u"})"
                                 << "url title description image site_name";
        QTest::newRow("poll option") << factory<PollOption>() << "{}"
                                     << "count user_ids";
        QTest::newRow("task")
            << factory<ChatTask>() << R"({"id": 1, "assignee": {"id": 2}, "creator": {"id": 3}})"
            << "id title assignee assignee.id assignee.name creator creator.id due_at status "
               "body chat_room_id message_id completed_at";
        QTest::newRow("versions")
            << factory<AppVersions>() << R"({"macos": {}, "ios": {}})"
            << "macos macos.latest macos.minimum macos.download_url macos.release_notes_url "
               "ios ios.latest android windows";
    }

    void recordOrParseError() {
        QFETCH(Factory, parse);
        QFETCH(QString, base);
        QFETCH(QString, keys);
        const QJsonObject baseJson = jsonObject(base);
        // The untouched base must parse to a non-empty object; otherwise every mutation would fail
        // for the same trivial reason.
        QVERIFY(!parse(baseJson).isEmpty());
        // Every path meets every odd value, so the six user keys alone give 168 parses.
        for (const QString& path : keys.split(' ')) {
            for (const QString& value : oddValues) {
                const QJsonObject json = withValue(baseJson, path, jsonValue(value));
                try {
                    // A normal return and a ParseError are both accepted. Only a ParseError
                    // without a key, or another std::exception, fails the row.
                    parse(json);
                } catch (const ParseError& error) {
                    QVERIFY2(!error.key().isEmpty(), qPrintable(path + " = " + value));
                } catch (const std::exception& error) {
                    QFAIL(qPrintable(path + " = " + value + ": " + error.what()));
                }
            }
        }
    }
};

// Builds main() with a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestAnyValue)
#include "test_any_value.moc"
