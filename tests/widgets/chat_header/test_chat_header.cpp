// The room screen's header against the local server, offscreen: titles, subtitles,
// descriptions, menu entries and actions by room type and window width; where the actions
// lead; the swipe from the left edge and the back keys; and the typing line with one, two and
// three typists, the user's own notices, a notice that ages out, and where the line sits: between
// the quote strip and the field.
#include "screens/chat/chat_room_model.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/composer/quote_preview.h"
#include "screens/chat/group_settings/group_settings_sheet.h"
#include "screens/chat/header/header_action.h"
#include "screens/chat/header/swipe_back_strip.h"
#include "screens/chat/header/typing_indicator.h"
#include "screens/chat/members/members_sheet.h"
#include "signed_in_room_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// texts expects the header to be wide exactly at width wide, and the back button to be shown
// exactly at narrow.
constexpr int narrow = 600;
constexpr int wide = 1000;
// Stands for a label that is missing or not visible, so one data column can express both a text
// and its absence.
const QString hidden = QStringLiteral("-");

QString shownText(ChatScreen& screen, const QString& name) {
    auto* label = screen.findChild<ElidedLabel*>(name);
    // Visibility is judged relative to the screen rather than the desktop.
    return label && label->isVisibleTo(&screen) ? label->fullText() : hidden;
}

QStringList menuValues(ChatHeader& header) {
    QStringList values;
    // Compares each entry's data value, not its label text.
    for (QAction* action : header.menu()->actions())
        values << action->data().toString();
    return values;
}

QStringList shownActions(ChatScreen& screen) {
    QStringList names;
    for (auto* action : screen.findChildren<HeaderAction*>()) {
        if (action->isVisibleTo(&screen))
            names << action->objectName().mid(QStringLiteral("chatHeader").size());
    }
    return names;
}

// Triggers the first menu entry whose data equals value; if there is none, the test is marked
// failed.
void trigger(ChatHeader& header, const QString& value) {
    for (QAction* action : header.menu()->actions()) {
        if (action->data().toString() == value)
            return action->trigger();
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + value));
}

// One drag on the strip: pressed at x 5, moved in equal steps, released `restMs` after the
// last move. Positions and times are the events' own, so no real time passes.
void drag(SwipeBackStrip& strip, qreal distance, qint64 durationMs, qint64 restMs = 0) {
    // Each drag starts 10 seconds after the previous one: the first press is at 1,010,000 and the
    // second at 1,020,000, so no drag's timestamps overlap another's.
    static qint64 clock = 1'000'000;
    clock += 10'000;
    auto send = [&](QEvent::Type type, qreal x, qint64 at, Qt::MouseButtons buttons) {
        const QPointF local(x, 50);
        QMouseEvent event(type, local, strip.mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        event.setTimestamp(quint64(at));
        QApplication::sendEvent(&strip, &event);
    };
    send(QEvent::MouseButtonPress, 5, clock, Qt::LeftButton);
    // Example: 120 px over 1200 ms gives eight moves of 15 px, each 150 ms apart, ending at x 125
    // at the press time plus 1200.
    constexpr int steps = 8;
    for (int i = 1; i <= steps; ++i)
        send(QEvent::MouseMove, 5 + distance * i / steps, clock + durationMs * i / steps,
             Qt::LeftButton);
    // The release is at the end point, restMs after the last move, with no button still held.
    send(QEvent::MouseButtonRelease, 5 + distance, clock + durationMs + restMs, Qt::NoButton);
}

} // namespace

class TestChatHeader : public QObject {
    Q_OBJECT

    test::SignedInRoomFixture m;
    // Keyed by the names the data rows use: group, direct, groupDm and described.
    QHash<QString, qint64> m_rooms;
    // Display names by user id, taken from the general room's members, used for the expected
    // titles and typing lines.
    QHash<qint64, QString> m_names;
    // 45 characters, so the narrow row expects the first 40 followed by "…".
    const QString m_longDescription = QString(45, QChar(u'あ'));

    qint64 id(const QString& who) const { return m.ids.value(who); }

    void typing(qint64 roomId, qint64 userId) {
        // The user_name in the frame is "x", yet the tests expect the name from the member list,
        // so the shown name does not come from the frame.
        const QString frame =
            QStringLiteral(
                R"({"event":"client-typing","channel":"%1","data":{"user_id":%2,"user_name":"x"}})")
                .arg(RealtimeChannels::room(roomId))
                .arg(userId);
        // The frame is fed straight to the realtime service as if it had arrived over the
        // connection.
        m.live().realtime()->handleFrame(frame);
    }

private Q_SLOTS:
    void initTestCase() {
        const QString failure = m.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_rooms.insert(QStringLiteral("group"), m.general);
        m_rooms.insert(QStringLiteral("direct"),
                       m.dmWith(QStringLiteral("direct"), {id(QStringLiteral("bob"))}));
        m_rooms.insert(QStringLiteral("groupDm"),
                       m.dmWith(QStringLiteral("group_dm"),
                                {id(QStringLiteral("bob")), id(QStringLiteral("carol"))}));
        m_rooms.insert(QStringLiteral("described"),
                       m.newGroup(m.aliceToken, QStringLiteral("長い説明"),
                                  {id(QStringLiteral("bob"))}, m_longDescription));
        // A 0 would mean dmWith found no matching room or newGroup created none.
        for (const qint64 room : m_rooms)
            QVERIFY(room > 0);
        for (const auto& member :
             m.request("GET", QStringLiteral("/rooms/%1").arg(m.general), m.aliceToken)
                 .json()[QStringLiteral("room")][QStringLiteral("members")]
                 .toArray())
            m_names.insert(member[QStringLiteral("id")].toInteger(),
                           member[QStringLiteral("name")].toString());
    }

    void cleanupTestCase() { m.stop(); }

    void texts_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("actions");
        const QString bob = m_names.value(id(QStringLiteral("bob")));
        const QStringList all = {QStringLiteral("members"), QStringLiteral("settings"),
                                 QStringLiteral("pinned"),  QStringLiteral("tasks"),
                                 QStringLiteral("files"),   QStringLiteral("poll")};
        // Direct rooms offer neither members nor settings; group DMs drop settings alone.
        const QStringList noMembers = all.mid(2);
        QStringList noSettings = all;
        noSettings.removeOne(QStringLiteral("settings"));
        const QStringList none;
        // In the wide layout, direct rooms show the first three of these and group DMs the first
        // four.
        const QStringList allActions = {QStringLiteral("Tasks"), QStringLiteral("Files"),
                                        QStringLiteral("Pinned"), QStringLiteral("Members"),
                                        QStringLiteral("Settings")};
        // The narrow layout shows no header actions; the wide one hides the subtitle and prefixes
        // the group's title with "# ".
        QTest::newRow("group, narrow") << "group" << narrow << "全体"
                                       << "グループチャット (5人)"
                                       << "会社全体のお知らせと雑談" << all << none;
        QTest::newRow("group, wide") << "group" << wide << "# 全体" << hidden
                                     << "会社全体のお知らせと雑談" << all << allActions;
        QTest::newRow("direct, narrow")
            << "direct" << narrow << bob << "オフライン" << hidden << noMembers << none;
        QTest::newRow("direct, wide")
            << "direct" << wide << bob << QStringLiteral("@u%1").arg(id(QStringLiteral("bob")))
            << hidden << noMembers << allActions.mid(0, 3);
        // A group DM's title is not checked, because its order comes from the server.
        QTest::newRow("group DM, narrow")
            << "groupDm" << narrow << hidden << "グループDM (3人) ・ オンライン 0" << hidden
            << noSettings << none;
        QTest::newRow("group DM, wide") << "groupDm" << wide << hidden << hidden << hidden
                                        << noSettings << allActions.mid(0, 4);
        QTest::newRow("45-character description, narrow")
            << "described" << narrow << "長い説明"
            << "グループチャット (2人)" << m_longDescription.left(40) + QStringLiteral("…") << all
            << none;
        QTest::newRow("45-character description, wide")
            << "described" << wide << "# 長い説明" << hidden << m_longDescription << all
            << allActions;
    }
    void texts() {
        QFETCH(QString, room);
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, description);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, actions);
        auto screen = m.open(m_rooms.value(room), width);
        QVERIFY(screen);
        ChatHeader& header = *screen->header();
        // The header's layout must follow the window width.
        QCOMPARE(header.isWide(), width == wide);
        if (title != hidden) // a group DM's title is its members' names, in the server's order
            QCOMPARE(shownText(*screen, QStringLiteral("chatTitle")), title);
        // The actions leave the title its room: a short name is shown whole.
        auto* titleLabel = screen->findChild<ElidedLabel*>(QStringLiteral("chatTitle"));
        // Equal texts mean the title was not shortened.
        QCOMPARE(titleLabel->text(), titleLabel->fullText());
        QCOMPARE(shownText(*screen, QStringLiteral("chatHeaderSubtitle")), subtitle);
        QCOMPARE(shownText(*screen, QStringLiteral("chatHeaderDescription")), description);
        QCOMPARE(menuValues(header), menu);
        QCOMPARE(shownActions(*screen), actions);
        auto* dot = screen->findChild<QWidget*>(QStringLiteral("chatHeaderOnlineDot"));
        QVERIFY(!dot->isVisibleTo(screen.get())); // nobody else is online in this test
        auto* back = screen->findChild<QToolButton*>(QStringLiteral("chatHeaderBack"));
        QCOMPARE(back->isVisibleTo(screen.get()), width == narrow);
    }

    // A wide header's member badge and the narrow menu entry carry the member count.
    void memberCount() {
        auto screen = m.open(m.general, wide);
        QVERIFY(screen);
        auto* members = screen->findChild<HeaderAction*>(QStringLiteral("chatHeaderMembers"));
        // 5 matches the five members that start requires in the general room.
        QVERIFY(members->text().endsWith(QStringLiteral("5")));
        QCOMPARE(members->accessibleName(), QStringLiteral("メンバー (5人)"));
        QCOMPARE(screen->header()->menu()->actions().first()->text(),
                 QStringLiteral("メンバー (5人)"));
    }

    // While the detail loads the title is "チャット" and the menu has no entries.
    void beforeTheDetail() {
        // Built directly, not through open, because open would wait for a detail this room never
        // gets.
        ChatScreen screen(*m.container, m.router.get(), 987654, std::nullopt);
        screen.resize(narrow, 600);
        screen.show();
        QCOMPARE(test::SignedInRoomFixture::titleOf(screen), QStringLiteral("チャット"));
        QVERIFY(screen.header()->menu()->actions().isEmpty());
        // Back from an unknown room goes to the rooms.
        m.router->go(QStringLiteral("/rooms/987654"));
        screen.header()->goBack();
        QCOMPARE(m.router->location(), QStringLiteral("/rooms"));
    }

    void actionsNavigate() {
        const qint64 room = m.general;
        const QString base = QStringLiteral("/rooms/%1").arg(room);
        auto wideScreen = m.open(room, wide);
        QVERIFY(wideScreen);
        for (const auto& [name, rest] :
             {std::pair{"chatHeaderTasks", "/tasks"}, std::pair{"chatHeaderFiles", "/files"},
              std::pair{"chatHeaderPinned", "/pinned"}}) {
            // The router is reset to the room before each key press, so the location afterwards
            // shows only that action's effect.
            m.router->go(base);
            auto* action = wideScreen->findChild<HeaderAction*>(QString::fromLatin1(name));
            action->setFocus();
            QTest::keyClick(action, Qt::Key_Return); // keyboard alone reaches every action
            QCOMPARE(m.router->location(), base + QString::fromLatin1(rest));
        }
        wideScreen.reset();

        auto screen = m.open(room, narrow);
        QVERIFY(screen);
        ChatHeader& header = *screen->header();
        for (const auto& [value, rest] :
             {std::pair{"pinned", "/pinned"}, std::pair{"tasks", "/tasks"},
              std::pair{"files", "/files"}}) {
            m.router->go(base);
            trigger(header, QString::fromLatin1(value));
            QCOMPARE(m.router->location(), base + QString::fromLatin1(rest));
        }
        // The poll entry does not navigate; it emits createPollRequested exactly once.
        QSignalSpy poll(screen.get(), &ChatScreen::createPollRequested);
        trigger(header, QStringLiteral("poll"));
        QCOMPARE(poll.size(), 1);
        m.router->go(base);
        screen->findChild<QToolButton*>(QStringLiteral("chatHeaderBack"))->click();
        // Back from a group goes to the rooms, and back from a direct room (below) goes to /dm.
        QCOMPARE(m.router->location(), QStringLiteral("/rooms"));

        auto direct = m.open(m_rooms.value(QStringLiteral("direct")), narrow);
        QVERIFY(direct);
        direct->findChild<QToolButton*>(QStringLiteral("chatHeaderBack"))->click();
        QCOMPARE(m.router->location(), QStringLiteral("/dm"));
    }

    // The menu opens both sheets over the screen; Escape closes each.
    void menuOpensSheets() {
        auto screen = m.open(m.general, narrow);
        QVERIFY(screen);
        trigger(*screen->header(), QStringLiteral("members"));
        MembersSheet* members = nullptr;
        QVERIFY(test::waitUntil([&] {
            members = screen->findChild<MembersSheet*>();
            return members && members->isVisible();
        }));
        // The guard turns null when the sheet is destroyed, so the wait checks that Escape deletes
        // the sheet, not only that it hides it.
        QPointer<MembersSheet> membersAlive(members);
        QTest::keyClick(members, Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !membersAlive; }));

        trigger(*screen->header(), QStringLiteral("settings"));
        GroupSettingsSheet* settings = nullptr;
        QVERIFY(test::waitUntil([&] {
            settings = screen->findChild<GroupSettingsSheet*>();
            return settings && settings->isVisible();
        }));
        QPointer<GroupSettingsSheet> settingsAlive(settings);
        QTest::keyClick(settings, Qt::Key_Escape);
        QVERIFY(test::waitUntil([&] { return !settingsAlive; }));
    }

    void swipe_data() {
        QTest::addColumn<qreal>("distance");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("restMs");
        QTest::addColumn<bool>("leaves");
        // Two drags must leave and two must stay; the last stay row differs from a fast drag only
        // by the 500 ms hold before release.
        QTest::newRow("120 px slowly") << 120.0 << qint64(1200) << qint64(0) << true;
        QTest::newRow("short flick") << 40.0 << qint64(60) << qint64(0) << true;
        QTest::newRow("80 px slowly") << 80.0 << qint64(1200) << qint64(0) << false;
        QTest::newRow("fast 80 px, held before release")
            << 80.0 << qint64(60) << qint64(500) << false;
    }
    void swipe() {
        QFETCH(qreal, distance);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, restMs);
        QFETCH(bool, leaves);
        auto screen = m.open(m.general, narrow);
        QVERIFY(screen);
        const QString here = QStringLiteral("/rooms/%1").arg(m.general);
        // The router is placed at the room first, so leaving shows as a change to /rooms.
        m.router->go(here);
        auto* strip = screen->findChild<SwipeBackStrip*>();
        QVERIFY(strip && strip->isVisible());
        // The strip runs the full height of the screen at its fixed width.
        QCOMPARE(strip->width(), SwipeBackStrip::stripWidth);
        QCOMPARE(strip->height(), screen->height());
        drag(*strip, distance, durationMs, restMs);
        QCOMPARE(m.router->location(), leaves ? QStringLiteral("/rooms") : here);
    }

    // The wide layout has no strip and no back keys; the narrow one leaves on Alt+Left.
    void backKeysAndWideLayout() {
        const QString here = QStringLiteral("/rooms/%1").arg(m.general);
        auto wideScreen = m.open(m.general, wide);
        QVERIFY(wideScreen);
        QVERIFY(!wideScreen->findChild<SwipeBackStrip*>()->isVisible());
        m.router->go(here);
        // The window is made active before Alt+Left is sent, so the key press reaches it.
        wideScreen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(wideScreen.get()));
        QTest::keyClick(wideScreen.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(m.router->location(), here);
        // Narrowing the window brings the strip back.
        wideScreen->resize(narrow, 640);
        QVERIFY(
            test::waitUntil([&] { return wideScreen->findChild<SwipeBackStrip*>()->isVisible(); }));
        QVERIFY(!wideScreen->header()->isWide());
        QTest::keyClick(wideScreen.get(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(m.router->location(), QStringLiteral("/rooms"));
    }

    void typingLine() {
        auto screen = m.open(m.general, narrow);
        QVERIFY(screen);
        auto* line = screen->findChild<TypingIndicator*>();
        QVERIFY(line);
        // The room's members reach the connection with the detail; until then nobody types.
        QVERIFY(test::waitUntil([&] {
            typing(m.general, id(QStringLiteral("bob")));
            return line->isVisible();
        }));
        const QString bob = m_names.value(id(QStringLiteral("bob")));
        const QString carol = m_names.value(id(QStringLiteral("carol")));
        QCOMPARE(line->text(), bob + QStringLiteral(" が入力中..."));
        // A screen reader reads who types, not a fixed caption.
        QCOMPARE(QAccessible::queryAccessibleInterface(line)->text(QAccessible::Name),
                 line->text());
        // The line reports that it refreshes while notices are shown.
        QVERIFY(line->isRefreshing());
        typing(m.general, id(QStringLiteral("carol")));
        QCOMPARE(line->text(),
                 bob + QStringLiteral(" と ") + carol + QStringLiteral(" が入力中..."));
        // The user's own notice is never listed.
        typing(m.general, id(QStringLiteral("alice")));
        QCOMPARE(line->text(),
                 bob + QStringLiteral(" と ") + carol + QStringLiteral(" が入力中..."));
        typing(m.general, id(QStringLiteral("dave")));
        // From three typists on, the line gives a count instead of names.
        QCOMPARE(line->text(), QStringLiteral("3 人が入力中..."));

        // Top to bottom: the quote strip, the typing line, the field.
        ChatComposerPane* pane = screen->composerPane();
        QCOMPARE(pane->typingLine(), line);
        // Quoting needs a message id, so the test waits until messages have loaded.
        QVERIFY(test::waitUntil([&] { return !screen->model()->messages().isEmpty(); }));
        pane->quote(screen->model()->messages().last().id);
        QVERIFY(pane->quotePreview()->isVisible());
        // Activates the layout so the geometries include the quote strip that was just shown.
        pane->layout()->activate();
        QVERIFY(pane->quotePreview()->geometry().bottom() < line->geometry().top());
        QVERIFY(line->geometry().bottom() < pane->composer()->geometry().top());
        pane->clearQuote();
        // Another room's notice changes nothing here.
        typing(m_rooms.value(QStringLiteral("described")), id(QStringLiteral("bob")));
        QCOMPARE(line->text(), QStringLiteral("3 人が入力中..."));

        // The notices age out without another event: the line goes within its one-second
        // look, well before the connection's own re-check, and then no timer runs.
        test::SignedInRoomFixture::typingClock += 60'000;
        // The wait allows one refresh period plus 500 ms, which bounds how long the line may take
        // to clear.
        QVERIFY(test::waitUntil([&] { return !line->isVisible(); },
                                TypingIndicator::refreshEvery + 500ms));
        QVERIFY(line->text().isEmpty());
        QVERIFY(!line->isRefreshing());
    }
};

QTEST_MAIN(TestChatHeader)
#include "test_chat_header.moc"
