// Rooms, their display names and the room detail with the user's membership.
#include "json_helpers.h"
#include "models/parse_error.h"
#include "models/room.h"
#include "models/room_detail.h"

#include <QTest>

using namespace velmio;
using velmio::test::jsonObject;

// Rooms come from Room::fromJson and RoomDetail::fromJson; fields of the wrong type throw a
// ParseError with the path at fault, while unread counts are read leniently.
class TestRoomRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roomReadsFields() {
        // The direct-room fixture has no name, so its display name comes from the partner.
        const auto room = Room::fromJson(velmio::test::fixtureObject("room_direct.json"));
        QCOMPARE(room.id, 12);
        QCOMPARE(room.type, "direct");
        QCOMPARE(room.name, std::nullopt);
        QCOMPARE(room.lastMessageExcerpt, "また明日");
        QCOMPARE(room.lastMessageAt->toUTC(), QDateTime(QDate(2024, 5, 1), QTime(9, 15), Qt::UTC));
        QCOMPARE(room.unreadCount, 3);
        QCOMPARE(room.partner->id, 8);
        QCOMPARE(room.partner->name, "田中");
        QCOMPARE(room.partner->avatarUrl, "https://cdn/t.png");
        QCOMPARE(room.notifyLevel, "mention");
        QVERIFY(room.isFavorite());
        // A direct room belongs to the DM family but is not a group DM; the mention level is not
        // muted.
        QVERIFY(room.isDirect() && room.isDmFamily() && !room.isGroupDm() && !room.isMuted());
        QCOMPARE(room.displayName(), "田中");

        // toJson adds displayName and isDmFamily as computed values and writes a missing name as
        // JSON null.
        const QJsonObject json = room.toJson();
        QCOMPARE(json.value("displayName").toString(), "田中");
        QCOMPARE(json.value("isDmFamily").toBool(), true);
        QCOMPARE(json.value("partner").toObject().value("name").toString(), "田中");
        QCOMPARE(json.value("unreadCount").toInteger(), 3);
        QVERIFY(json.value("name").isNull());
        // lastMessageAt is written as ISO text with milliseconds; reading it back must give the
        // same instant.
        QCOMPARE(QDateTime::fromString(json.value("lastMessageAt").toString(), Qt::ISODateWithMs)
                     .toMSecsSinceEpoch(),
                 room.lastMessageAt->toMSecsSinceEpoch());
    }

    // Display-name rules: a non-empty name wins for any type; an unnamed group, the default type,
    // shows the placeholder text and ignores partner fields; a direct room shows its partner, with
    // a suffix for a self DM; a group DM joins partner names with a comma and a space.
    void displayName_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        const QString me = R"("partner": {"id": 1, "name": "自分"})";
        const QString two = R"("partners": [{"id": 2, "name": "A"}, {"id": 3, "name": "B"}])";
        QTest::newRow("name wins") << R"({"id": 1, "type": "direct", "name": "X", )" + me + "}"
                                   << "X";
        // An empty name counts as no name.
        QTest::newRow("group without name") << R"({"id": 1, "name": ""})"
                                            << "(無題)";
        QTest::newRow("group with partner") << R"({"id": 1, )" + me + "}"
                                            << "(無題)";
        QTest::newRow("self DM") << R"({"id": 1, "type": "direct", "is_self_dm": true, )" + me + "}"
                                 << "自分 (あなた)";
        // The self-DM flag counts only as a JSON true: 1 or "true" leave the plain partner name,
        // although parseBool would read both as true.
        QTest::newRow("self DM as 1 is not")
            << R"({"id": 1, "type": "direct", "is_self_dm": 1, )" + me + "}"
            << "自分";
        QTest::newRow("self DM as text is not")
            << R"({"id": 1, "type": "direct", "is_self_dm": "true", )" + me + "}"
            << "自分";
        // A direct room without a partner falls back to the placeholder text.
        QTest::newRow("direct without partner") << R"({"id": 1, "type": "direct"})"
                                                << "(無題)";
        QTest::newRow("group DM partners") << R"({"id": 1, "type": "group_dm", )" + two + "}"
                                           << "A, B";
        // An empty partner list also gives the placeholder text.
        QTest::newRow("group DM without partners")
            << R"({"id": 1, "type": "group_dm", "partners": []})"
            << "(無題)";
        QTest::newRow("group ignores partners") << R"({"id": 1, )" + two + "}"
                                                << "(無題)";
    }
    void displayName() {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(Room::fromJson(jsonObject(json)).displayName(), expected);
    }

    // An absent type defaults to group and gives an empty partner list and no partner; a null
    // unread_count gives 0, while the text "7" gives 7.
    void roomDefaultsAndLenientCount() {
        const auto room = Room::fromJson(jsonObject(R"({"id": 4, "unread_count": null})"));
        QCOMPARE(room.type, "group");
        QVERIFY(!room.isDmFamily());
        QCOMPARE(room.unreadCount, 0);
        QVERIFY(room.partners.isEmpty());
        QVERIFY(!room.partner);
        QCOMPARE(Room::fromJson(jsonObject(R"({"id": 4, "unread_count": "7"})")).unreadCount, 7);
        // A notify level of "none" is what makes a room muted.
        QVERIFY(Room::fromJson(jsonObject(R"({"id": 4, "notify_level": "none"})")).isMuted());
    }

    // Unlike unread_count, id must be a JSON number, so the text "4" fails. Paths have no prefix,
    // because the room is the root.
    void roomRejects_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("text id") << R"({"id": "4"})"
                                 << "id";
        QTest::newRow("partner a text") << R"({"id": 4, "partner": "x"})"
                                        << "partner";
        // A partner object must carry an id; an empty one fails at partner.id.
        QTest::newRow("partner without id") << R"({"id": 4, "partner": {}})"
                                            << "partner.id";
        QTest::newRow("partners an object") << R"({"id": 4, "partners": {}})"
                                            << "partners";
        // The element index names the failing partner.
        QTest::newRow("partner element a number") << R"({"id": 4, "partners": [{"id": 1}, 2]})"
                                                  << "partners[1]";
        QTest::newRow("icon_path a number") << R"({"id": 4, "icon_path": 1})"
                                            << "icon_path";
        QTest::newRow("role an object") << R"({"id": 4, "role": {}})"
                                        << "role";
        QTest::newRow("type a number") << R"({"id": 4, "type": 2})"
                                       << "type";
    }
    void roomRejects() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            Room::fromJson(jsonObject(json));
            QFAIL("parsed");
        } catch (const ParseError& error) {
            QCOMPARE(error.path(), path);
        }
    }

    // The room JSON sets level none and a favourite date, and no row keeps either: the detail
    // takes the notify level, favourite and last read id only from current_membership, so without
    // it all three are empty.
    void detailTakesLevelAndFavouriteFromMembership_data() {
        QTest::addColumn<QString>("membership");
        QTest::addColumn<QString>("notifyLevel"); // empty: none
        QTest::addColumn<bool>("favorite");
        QTest::addColumn<qint64>("lastRead"); // -1: none
        // last_read_message_id given as text "55" is accepted.
        QTest::newRow("membership decides")
            << R"(, "current_membership": {"notify_level": "all", "favorited_at": "2024-01-01T00:00:00Z", "last_read_message_id": "55"})"
            << "all" << true << qint64(55);
        // A membership without notify_level leaves the level empty; it does not fall back to the
        // room's none.
        QTest::newRow("missing level clears the room's")
            << R"(, "current_membership": {"role": "admin"})"
            << "" << false << qint64(-1);
        // An empty fragment means no current_membership key at all.
        QTest::newRow("no membership") << ""
                                       << "" << false << qint64(-1);
        QTest::newRow("null membership") << R"(, "current_membership": null)"
                                         << "" << false << qint64(-1);
    }
    void detailTakesLevelAndFavouriteFromMembership() {
        QFETCH(QString, membership);
        QFETCH(QString, notifyLevel);
        QFETCH(bool, favorite);
        QFETCH(qint64, lastRead);
        // The membership fragment is appended after the room object, so it sits beside room at the
        // top level.
        const auto detail = RoomDetail::fromJson(
            jsonObject(R"({"room": {"id": 9, "name": "開発", "notify_level": "none",)"
                       R"( "favorited_at": "2023-01-01T00:00:00Z",)"
                       R"( "members": [{"id": 1, "name": "A", "role": "owner"}, {"id": 2}]})" +
                       membership + "}"));
        QCOMPARE(detail.room.id, 9);
        QCOMPARE(detail.room.notifyLevel.value_or(QString()), notifyLevel);
        // Never muted, since the room's own none never survives.
        QVERIFY(!detail.room.isMuted());
        QCOMPARE(detail.room.isFavorite(), favorite);
        QCOMPARE(detail.lastReadMessageId.value_or(-1), lastRead);
        QCOMPARE(detail.members.size(), 2);
        QCOMPARE(detail.members[0].role, "owner");
        // A member without a role gets member, a missing name becomes empty text, and a missing
        // email stays none.
        QCOMPARE(detail.members[1].role, "member");
        QCOMPARE(detail.members[1].name, "");
        QCOMPARE(detail.members[1].email, std::nullopt);
    }

    void detailRejects_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        // room is required at the top level; its absence fails at room.
        QTest::newRow("no room") << R"({})"
                                 << "room";
        QTest::newRow("room a list") << R"({"room": []})"
                                     << "room";
        // Errors inside the room carry the prefix room.
        QTest::newRow("member a text") << R"({"room": {"id": 1, "members": ["a"]}})"
                                       << "room.members[0]";
        QTest::newRow("member without id") << R"({"room": {"id": 1, "members": [{}]}})"
                                           << "room.members[0].id";
        QTest::newRow("membership a list") << R"({"room": {"id": 1}, "current_membership": []})"
                                           << "current_membership";
        // The membership's level must be text; a number fails at its own path.
        QTest::newRow("membership level a number")
            << R"({"room": {"id": 1}, "current_membership": {"notify_level": 0}})"
            << "current_membership.notify_level";
    }
    void detailRejects() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            RoomDetail::fromJson(jsonObject(json));
            QFAIL("parsed");
        } catch (const ParseError& error) {
            QCOMPARE(error.path(), path);
        }
    }
};

QTEST_GUILESS_MAIN(TestRoomRecords)
#include "test_room_records.moc"
