// The rules behind the narrow room and DM lists and the narrow shell: time labels, what a
// row shows of a room, and the shell's back, top-bar and tab rules.
#include "models/room.h"
#include "screens/dms/dm_list_screen.h"
#include "screens/rooms/relative_time.h"
#include "screens/rooms/rooms_screen.h"
#include "shell/narrow_shell_rules.h"

#include <QTest>

// Registers Room with Qt's meta-type system so dmRows_data can use it as a QTest column type and
// QFETCH can copy it back out.
Q_DECLARE_METATYPE(velmio::Room)

using namespace velmio;

namespace {

// A fixed "now" is passed to every label and row call, so no expectation depends on the wall
// clock; each message time below is built as an offset from it.
const QDateTime now(QDate(2026, 3, 15), QTime(12, 0, 0));

// Only id, type and a "room <id>" name are set and everything else keeps its default, so the first
// roomRows check sees a room with no last message time.
Room room(qint64 id, const QString& type) {
    Room r;
    r.id = id;
    r.type = type;
    r.name = QStringLiteral("room %1").arg(id);
    return r;
}

// The avatar URL is built from the id, which is why dmRows_data can expect user 2's or user 3's
// picture by its number.
RoomUser user(qint64 id) {
    return RoomUser{id, QStringLiteral("user %1").arg(id),
                    QStringLiteral("http://x/%1.png").arg(id)};
}

} // namespace

class TestRoomListRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin each boundary from both sides. Under 60 s the label is "now". After that, whole
    // minutes, hours and days are floored: 3599 s / 60 = 59.98 gives 59 minutes, and 86399 s gives
    // 23 hours. From seven days on, the label becomes the message's month/day, with no year and no
    // leading zeros, even 70 days back.
    void timeLabel_data() {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("label");
        QTest::newRow("just now") << qint64(0) << QStringLiteral("今");
        QTest::newRow("59 s") << qint64(59) << QStringLiteral("今");
        QTest::newRow("60 s") << qint64(60) << QStringLiteral("1分");
        QTest::newRow("59 min 59 s") << qint64(3599) << QStringLiteral("59分");
        QTest::newRow("60 min") << qint64(3600) << QStringLiteral("1時間");
        QTest::newRow("23 h 59 min") << qint64(86399) << QStringLiteral("23時間");
        QTest::newRow("24 h") << qint64(86400) << QStringLiteral("1日");
        QTest::newRow("6 days 23 h") << qint64(7 * 86400 - 3600) << QStringLiteral("6日");
        QTest::newRow("7 days") << qint64(7 * 86400) << QStringLiteral("3/8");
        QTest::newRow("months ago") << qint64(70 * 86400) << QStringLiteral("1/4");
        // A server clock ahead of ours: the message is new, not from the future.
        QTest::newRow("ahead of our clock") << qint64(-30) << QStringLiteral("今");
    }
    // The message time is now minus secondsAgo, so the negative row puts the message 30 s after
    // now.
    void timeLabel() {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, label);
        QCOMPARE(relativeTimeLabel(now.addSecs(-secondsAgo), now), label);
    }

    void roomRows() {
        // A group room that has never had a message gets no time text at all, not an empty string.
        QVERIFY(!RoomsScreen::rowFor(room(1, "group"), now).timeText.has_value());

        // Muted here means notifyLevel "none": the row still carries the count of 5 and the muted
        // flag, and only the badge is hidden.
        Room muted = room(2, "group");
        muted.notifyLevel = QStringLiteral("none");
        muted.unreadCount = 5;
        const auto mutedRow = RoomsScreen::rowFor(muted, now);
        // Emphasis and the bell stay; the count does not.
        QVERIFY(mutedRow.muted);
        QCOMPARE(mutedRow.unreadCount, qint64(5));
        QVERIFY(!mutedRow.showBadge);

        // Unread 100 still shows a badge, and a favoritedAt marks the row favourite. A message 59
        // s old reads as "now", and this group room's avatar initial override is "#".
        Room busy = room(3, "group");
        busy.unreadCount = 100;
        busy.favoritedAt = now;
        busy.lastMessageAt = now.addSecs(-59);
        const auto busyRow = RoomsScreen::rowFor(busy, now);
        QVERIFY(busyRow.showBadge && busyRow.favourite);
        QCOMPARE(busyRow.timeText.value_or(QString()), QStringLiteral("今"));
        QCOMPARE(busyRow.avatar.initialOverride.value_or(QString()), QStringLiteral("#"));

        // Only group rooms are listed, in the server's order.
        const QList<Room> mixed{room(5, "group"), room(6, "direct"), room(7, "group_dm"),
                                room(4, "group")};
        // groupRooms keeps "group" and drops "direct" and "group_dm"; ids 5 then 4 show that it
        // keeps the input order rather than sorting by id.
        const auto groups = RoomsScreen::groupRooms(mixed);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).id, qint64(5));
        QCOMPARE(groups.at(1).id, qint64(4));
    }

    // The rows build on one Room value; each newRow stores a copy, so changes to direct afterwards
    // only affect later rows.
    void dmRows_data() {
        QTest::addColumn<Room>("dm");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<QString>("picture");

        Room direct = room(10, "direct");
        direct.partner = user(2); // online
        QTest::newRow("partner online, no excerpt")
            << direct << QStringLiteral("DM") << true << QStringLiteral("http://x/2.png");
        // An excerpt of only spaces counts as none and still gives the "DM" subtitle.
        direct.lastMessageExcerpt = QStringLiteral("   ");
        QTest::newRow("blank excerpt")
            << direct << QStringLiteral("DM") << true << QStringLiteral("http://x/2.png");
        direct.lastMessageExcerpt = QStringLiteral("また明日");
        direct.partner = user(3); // offline
        QTest::newRow("excerpt, partner offline")
            << direct << QStringLiteral("また明日") << false << QStringLiteral("http://x/3.png");

        // The partner is set here even though a group DM row never shows a picture or a dot. Its
        // two partners yield the three-person subtitle.
        Room group = room(11, "group_dm");
        group.partner = user(2); // a group DM never shows a face or a dot
        group.partners = {user(2), user(3)};
        QTest::newRow("group DM of three")
            << group << QStringLiteral("3人のグループDM") << false << QString();
        // A direct room with no partner and no excerpt gets an empty subtitle, not "DM", and no
        // picture.
        QTest::newRow("no partner at all") << room(12, "direct") << QString() << false << QString();
    }
    void dmRows() {
        QFETCH(Room, dm);
        QFETCH(QString, subtitle);
        QFETCH(bool, dot);
        QFETCH(QString, picture);
        // Every row gets unread 3 and notifyLevel "none", so showBadge must hold even where a
        // muted group row would hide it.
        dm.unreadCount = 3;
        dm.notifyLevel = QStringLiteral("none"); // DM rows count whatever the level
        // The set {2} passed here is what turns the dot on for user 2's rows and off for user 3's.
        const auto row = DmListScreen::rowFor(dm, {2}, now);
        QCOMPARE(row.subtitle, subtitle);
        QCOMPARE(row.avatar.online, dot);
        QCOMPARE(row.avatar.avatarUrl, picture);
        QVERIFY(row.showBadge);
    }

    // Room locations and their children count as "in a room" with or without a query, but
    // "/rooms/new" does not. parentPath drops the query and one path segment. Top-level places and
    // "/version" lead back to "/".
    void narrowShell_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("inRoom");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<QString>("parent");
        QTest::newRow("rooms") << QStringLiteral("/rooms") << false << true << QStringLiteral("/");
        QTest::newRow("room") << QStringLiteral("/rooms/12") << true << false
                              << QStringLiteral("/rooms");
        QTest::newRow("room at a message") << QStringLiteral("/rooms/12?message_id=3") << true
                                           << false << QStringLiteral("/rooms");
        QTest::newRow("pinned") << QStringLiteral("/rooms/12/pinned") << true << false
                                << QStringLiteral("/rooms/12");
        QTest::newRow("new room") << QStringLiteral("/rooms/new") << false << false
                                  << QStringLiteral("/rooms");
        QTest::newRow("dm") << QStringLiteral("/dm") << false << true << QStringLiteral("/");
        QTest::newRow("tenants") << QStringLiteral("/tenants") << false << true
                                 << QStringLiteral("/");
        QTest::newRow("version") << QStringLiteral("/version") << false << false
                                 << QStringLiteral("/");
        QTest::newRow("root") << QStringLiteral("/") << false << true << QStringLiteral("/");
    }
    void narrowShell() {
        QFETCH(QString, location);
        QFETCH(bool, inRoom);
        QFETCH(bool, topLevel);
        QFETCH(QString, parent);
        QCOMPARE(narrow::isInRoom(location), inRoom);
        QCOMPARE(narrow::isTopLevel(location), topLevel);
        QCOMPARE(narrow::parentPath(location), parent);
    }

    // The second argument says whether the open room is a DM. Only true puts a room location, or
    // its child, under the Dm tab; nullopt, for a room not known yet, falls back to Chat just like
    // false.
    void tabs() {
        using narrow::Tab;
        QCOMPARE(narrow::selectedTab("/rooms", std::nullopt), Tab::Chat);
        QCOMPARE(narrow::selectedTab("/dm", std::nullopt), Tab::Dm);
        QCOMPARE(narrow::selectedTab("/rooms/12", true), Tab::Dm);
        QCOMPARE(narrow::selectedTab("/rooms/12/files", true), Tab::Dm);
        QCOMPARE(narrow::selectedTab("/rooms/12", false), Tab::Chat);
        QCOMPARE(narrow::selectedTab("/rooms/12", std::nullopt), Tab::Chat); // not known yet
        QCOMPARE(narrow::selectedTab("/search?q=x", std::nullopt), Tab::Search);
        QCOMPARE(narrow::selectedTab("/settings", std::nullopt), Tab::Settings);
        QCOMPARE(narrow::selectedTab("/version", std::nullopt), Tab::Chat);
        // Round trip: each tab's own location must select that same tab.
        for (const Tab tab : {Tab::Chat, Tab::Dm, Tab::Search, Tab::Settings})
            QCOMPARE(narrow::selectedTab(narrow::tabLocation(tab), std::nullopt), tab);
    }
};

QTEST_MAIN(TestRoomListRules)
#include "test_room_list_rules.moc"
