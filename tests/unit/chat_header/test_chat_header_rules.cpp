// The chat room's header texts, typing line, back target and swipe thresholds; the members'
// order and chips; the age of a webhook's last use.
#include "screens/chat/group_settings/format_relative.h"
#include "screens/chat/header/chat_header_rules.h"
#include "screens/chat/header/swipe_back_gesture.h"
#include "screens/chat/members/member_rules.h"

#include <QTest>

using namespace velmio;

namespace {

// Sets a partner only when one is given and turns each id in partners into a partner entry, so
// rows can build direct rooms with or without a partner and group DMs with several partners.
Room room(const QString& type, std::optional<qint64> partner = {}, QList<qint64> partners = {}) {
    Room r;
    r.id = 9;
    r.type = type;
    r.name = QStringLiteral("開発");
    if (partner)
        r.partner = RoomUser{*partner, QStringLiteral("相手"), {}};
    for (qint64 id : partners)
        r.partners << RoomUser{id, QStringLiteral("p"), {}};
    return r;
}

// Only id, name and role are filled; the order and role tests depend on no other field.
RoomMember member(qint64 id, const QString& name, const QString& role) {
    RoomMember m;
    m.id = id;
    m.name = name;
    m.role = role;
    return m;
}

using Ids = QSet<qint64>;
using Typists = QMap<qint64, QString>;
using OptionalText = std::optional<QString>;
using OptionalTime = std::optional<QDateTime>;

} // namespace

// Room and the two optional types serve as QTest data columns, which requires them to be declared
// as metatypes.
Q_DECLARE_METATYPE(velmio::Room)
Q_DECLARE_METATYPE(OptionalText)
Q_DECLARE_METATYPE(OptionalTime)

class TestChatHeaderRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // members is the count handed to subtitleFor as is; online and away are sets of user ids, and
    // dot is what shouldShowOnlineDot must return.
    void subtitle_data() {
        QTest::addColumn<Room>("room");
        QTest::addColumn<int>("members");
        QTest::addColumn<Ids>("online");
        QTest::addColumn<Ids>("away");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("dot");
        const Ids none;
        // Id 5 is online, but the room has no partner, so it shows offline and no dot.
        QTest::newRow("direct, no partner")
            << room(QStringLiteral("direct")) << 2 << Ids{5} << none << "オフライン" << false;
        // With the partner in both sets, away wins over online for the text, while the dot is
        // still shown.
        QTest::newRow("direct, partner online and away")
            << room(QStringLiteral("direct"), 5) << 2 << Ids{5} << Ids{5} << "離席中" << true;
        QTest::newRow("direct, partner online")
            << room(QStringLiteral("direct"), 5) << 2 << Ids{5} << none << "オンライン" << true;
        // Away alone (without online) is offline: the away set never makes someone present.
        QTest::newRow("direct, partner away only")
            << room(QStringLiteral("direct"), 5) << 2 << none << Ids{5} << "オフライン" << false;
        // Only online ids that are partners count: 5 and 7 of partners 5, 6 and 7 give 2, and 99
        // is ignored; no dot is shown for a group DM.
        QTest::newRow("group DM, 2 of 3 partners online")
            << room(QStringLiteral("group_dm"), {}, {5, 6, 7}) << 4 << Ids{5, 7, 99} << none
            << "グループDM (4人) ・ オンライン 2" << false;
        // A group shows only its member count, and no dot even with partner 5 online.
        QTest::newRow("group") << room(QStringLiteral("group"), 5) << 12 << Ids{5} << none
                               << "グループチャット (12人)" << false;
    }
    void subtitle() {
        QFETCH(Room, room);
        QFETCH(int, members);
        QFETCH(Ids, online);
        QFETCH(Ids, away);
        QFETCH(QString, subtitle);
        QFETCH(bool, dot);
        QCOMPARE(subtitleFor(room, members, online, away), subtitle);
        QCOMPARE(shouldShowOnlineDot(room, online), dot);
    }

    // Text is trimmed first and blank text becomes none; limit counts characters, so 45 characters
    // at limit 40 keep 40 and gain an ellipsis, while text exactly at the limit gets none.
    void truncate_data() {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<OptionalText>("expected");
        const QString fortyFive = QString(45, QChar(u'あ'));
        QTest::newRow("none") << OptionalText() << 40 << OptionalText();
        QTest::newRow("blank") << OptionalText(QStringLiteral("  \n ")) << 40 << OptionalText();
        QTest::newRow("trimmed, short") << OptionalText(QStringLiteral("  目的  ")) << 40
                                        << OptionalText(QStringLiteral("目的"));
        QTest::newRow("45 fits the wide limit")
            << OptionalText(fortyFive) << 50 << OptionalText(fortyFive);
        QTest::newRow("45 is cut in the narrow one")
            << OptionalText(fortyFive) << 40
            << OptionalText(QString(40, QChar(u'あ')) + QStringLiteral("…"));
        QTest::newRow("exactly at the limit")
            << OptionalText(QStringLiteral("abcd")) << 4 << OptionalText(QStringLiteral("abcd"));
        // Emoji outside the basic plane count as one character and are never split.
        QTest::newRow("emoji counted whole")
            << OptionalText(QStringLiteral("😀😀😀")) << 2 << OptionalText(QStringLiteral("😀😀…"));
    }
    void truncate() {
        QFETCH(OptionalText, text);
        QFETCH(int, limit);
        QFETCH(OptionalText, expected);
        QCOMPARE(truncateText(text, limit), expected);
    }

    // User 1 is passed as the current user and is left out; names join in map key order, so 2
    // comes before 3 whatever the insertion order, and three or more others become a count.
    void typingLine_data() {
        QTest::addColumn<Typists>("typists");
        QTest::addColumn<QString>("line");
        const Typists nobody;
        QTest::newRow("nobody") << nobody << "";
        QTest::newRow("only the user") << Typists{{1, QStringLiteral("自分")}} << "";
        QTest::newRow("one") << Typists{{1, QStringLiteral("自分")}, {2, QStringLiteral("ボブ")}}
                             << "ボブ が入力中...";
        QTest::newRow("two in map order")
            << Typists{{3, QStringLiteral("キャロル")}, {2, QStringLiteral("ボブ")}}
            << "ボブ と キャロル が入力中...";
        QTest::newRow("three others and the user") << Typists{{1, QStringLiteral("自分")},
                                                              {2, QStringLiteral("ボブ")},
                                                              {3, QStringLiteral("キャロル")},
                                                              {4, QStringLiteral("デイブ")}}
                                                   << "3 人が入力中...";
    }
    void typingLine() {
        QFETCH(Typists, typists);
        QFETCH(QString, line);
        QCOMPARE(typingLineText(typists, 1), line);
    }

    void backTarget() {
        // Direct rooms and group DMs go back to the DM list; group rooms, and the case with no
        // room, go back to the room list.
        QCOMPARE(backLocationFor(std::nullopt), QStringLiteral("/rooms"));
        QCOMPARE(backLocationFor(room(QStringLiteral("group"))), QStringLiteral("/rooms"));
        QCOMPARE(backLocationFor(room(QStringLiteral("direct"), 5)), QStringLiteral("/dm"));
        QCOMPARE(backLocationFor(room(QStringLiteral("group_dm"))), QStringLiteral("/dm"));
    }

    // Moves are (x, milliseconds) after a start at x 0, time 0; the drag ends at `end`.
    void swipe_data() {
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<bool>("leaves");
        // 120 px leaves on distance alone despite the slow pace; the 100 px row shows the distance
        // must be strictly above 100.
        QTest::newRow("120 px slowly")
            << QList<QPointF>{{40, 400}, {80, 800}, {120, 1200}} << qint64(1400) << true;
        // Only 30 px, but covered in 45 ms, so it leaves on speed.
        QTest::newRow("short flick") << QList<QPointF>{{10, 10}, {30, 40}} << qint64(45) << true;
        QTest::newRow("80 px slowly")
            << QList<QPointF>{{40, 400}, {80, 800}} << qint64(900) << false;
        QTest::newRow("100 px is not above 100")
            << QList<QPointF>{{50, 500}, {100, 1000}} << qint64(1300) << false;
        // A fast start followed by resting until 600 ms does not leave, so speed from early moves
        // alone is not enough.
        QTest::newRow("fast, then resting")
            << QList<QPointF>{{40, 20}, {60, 40}} << qint64(600) << false;
        QTest::newRow("leftwards flick")
            << QList<QPointF>{{-10, 10}, {-40, 40}} << qint64(45) << false;
        // The drag passes 130 px but ends at 20, so the final position decides, not the farthest
        // one.
        QTest::newRow("out and back")
            << QList<QPointF>{{90, 500}, {130, 900}, {20, 1500}} << qint64(1800) << false;
    }
    void swipe() {
        QFETCH(QList<QPointF>, moves);
        QFETCH(qint64, end);
        QFETCH(bool, leaves);
        SwipeBackGesture gesture;
        gesture.begin(0, 0);
        for (const QPointF& move : moves)
            gesture.moveTo(move.x(), qint64(move.y()));
        // finish resets the gesture, so its distance reads 0 afterwards and the same object can
        // start a new drag.
        QCOMPARE(gesture.finish(end), leaves);
        QCOMPARE(gesture.distance(), 0.0);
    }

    // A cancelled drag starts the next one from nothing.
    void swipeCancelResets() {
        SwipeBackGesture gesture;
        gesture.begin(0, 0);
        gesture.moveTo(90, 900);
        gesture.cancel();
        QCOMPARE(gesture.distance(), 0.0);
        QVERIFY(!gesture.finish(1000));
        // The distance is measured from this begin's x of 90, and the cancelled 90 px is not
        // carried over.
        gesture.begin(90, 2000);
        gesture.moveTo(150, 2900);
        QVERIFY(!gesture.finish(3000)); // 60 px, slow
    }

    void membersOrder() {
        // Expected order: the owner, then the admin, then everyone else by name, with the guest
        // sorted among the members; admin 3 comes before member 6 although both are named A, so
        // role outranks name.
        const QList<RoomMember> members = {
            member(1, QStringLiteral("C"), QStringLiteral("member")),
            member(2, QStringLiteral("B"), QStringLiteral("owner")),
            member(3, QStringLiteral("A"), QStringLiteral("admin")),
            member(4, QStringLiteral("b"), QStringLiteral("member")),
            member(5, QStringLiteral("Z"), QStringLiteral("guest")),
            member(6, QStringLiteral("A"), QStringLiteral("member")),
        };
        QList<qint64> ids;
        for (const auto& m : sortedMembers(members))
            ids << m.id;
        // Character-code order puts capitals before small letters.
        QCOMPARE(ids, (QList<qint64>{2, 3, 6, 1, 5, 4}));
    }

    void roles() {
        const QList<RoomMember> members = {
            member(1, QStringLiteral("o"), QStringLiteral("owner")),
            member(2, QStringLiteral("a"), QStringLiteral("admin")),
            member(3, QStringLiteral("m"), QStringLiteral("member")),
        };
        // Only a listed id whose role is owner counts; an admin, an unknown id and no id all give
        // false.
        QVERIFY(isOwner(members, 1));
        QVERIFY(!isOwner(members, 2));
        QVERIFY(!isOwner(members, 99));
        QVERIFY(!isOwner(members, std::nullopt));
        // Only owner and admin get a chip; member and an empty role give none.
        QCOMPARE(roleChipText(QStringLiteral("owner")), OptionalText(QStringLiteral("オーナー")));
        QCOMPARE(roleChipText(QStringLiteral("admin")), OptionalText(QStringLiteral("管理者")));
        QCOMPARE(roleChipText(QStringLiteral("member")), OptionalText());
        QCOMPARE(roleChipText(QString()), OptionalText());
    }

    void relative_data() {
        QTest::addColumn<OptionalTime>("value");
        QTest::addColumn<QString>("text");
        // relative() builds its own now, which must stay equal to this one, since every row's
        // expected text is computed from it.
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0, 0), Qt::UTC);
        auto ago = [&](qint64 seconds) { return OptionalTime(now.addSecs(-seconds)); };
        QTest::newRow("never used") << OptionalTime() << "未使用";
        QTest::newRow("invalid") << OptionalTime(QDateTime()) << "未使用";
        // 59 s still reads as just now, and so does a time in the future; from 60 s minutes are
        // floored, so 3599 s gives 59 minutes.
        QTest::newRow("59 s") << ago(59) << "たった今";
        QTest::newRow("in the future") << ago(-3600) << "たった今";
        QTest::newRow("60 s") << ago(60) << "1 分前";
        QTest::newRow("59 min 59 s") << ago(3599) << "59 分前";
        // Hours are floored too: 61 minutes gives 1 hour, and one minute short of a day gives 23
        // hours.
        QTest::newRow("61 min") << ago(61 * 60) << "1 時間前";
        QTest::newRow("23 h 59 min") << ago(24 * 3600 - 60) << "23 時間前";
        QTest::newRow("29 days") << ago(29 * 86400 + 3600) << "29 日前";
        // From 45 days on, an absolute date is shown with zero-padded month and day instead of a
        // count.
        QTest::newRow("45 days, padded date") << ago(45 * 86400) << "2026/10/31";
        // The date is the one the value carries: a UTC time keeps its UTC date.
        QTest::newRow("UTC date kept")
            << OptionalTime(QDateTime(QDate(2026, 3, 4), QTime(23, 30), Qt::UTC)) << "2026/03/04";
    }
    void relative() {
        QFETCH(OptionalTime, value);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 12, 15), QTime(12, 0, 0), Qt::UTC);
        QCOMPARE(formatRelative(value, now), text);
    }
};

QTEST_GUILESS_MAIN(TestChatHeaderRules)
#include "test_chat_header_rules.moc"
