// The room screen against the local server, offscreen: the unread divider fixed at opening,
// paging from the scroll position, a jump two pages back with its highlight, read counts of
// the user's own messages, every live event (and none of a look-alike room), mark-read after a
// live message, a new "message_id" for the kept screen, reactions, pins and votes from the rows,
// an empty room, a failed first page, the room staying live for the sidebar once the
// screen closes, the pills to new messages and to the first unread one, and the keyboard:
// history read back by keys, paging keys from the composer, where the focus lands on opening
// and the row's parts reached and pressed by keys.
#include "artifacts.h"
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "screens/chat/chat_jump_pills.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/timeline/timeline_jump_pill.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/realtime/realtime_channels.h"
#include "services/realtime/realtime_service.h"
#include "signed_in_session.h"
#include "wait.h"
#include "widgets/toast.h"

#include <QApplication>

#include <QJsonArray>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

const QString tenant = QStringLiteral("velmio");
constexpr auto bound = 15s;

} // namespace

class TestChatScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session{{.realtime = true}};
    test::DevServerFixture& m_server = m_session.server();
    QString m_aliceToken;
    QString m_bobToken;
    qint64 m_alice = 0;
    qint64 m_general = 0;

    ProviderContainer& container() { return m_session.container(); }

    LiveSyncService& live() { return container().read(liveSyncProvider); }

    std::unique_ptr<ChatScreen> open(qint64 roomId, std::optional<qint64> messageId = {},
                                     ChatScreen::Timings timings = {}) {
        auto screen =
            std::make_unique<ChatScreen>(container(), nullptr, roomId, messageId, timings);
        screen->resize(800, 600);
        screen->show();
        if (!test::waitUntil([&] { return !screen->model()->isLoading(); }, bound))
            return nullptr;
        return screen;
    }

    // Opened in an active window, so that the keyboard focus is real.
    std::unique_ptr<ChatScreen> openFocused(qint64 roomId, std::optional<qint64> messageId = {}) {
        auto screen = std::make_unique<ChatScreen>(container(), nullptr, roomId, messageId);
        screen->resize(800, 600);
        screen->show();
        screen->activateWindow();
        if (!QTest::qWaitForWindowActive(screen.get()) ||
            !test::waitUntil([&] { return !screen->model()->isLoading(); }, bound))
            return nullptr;
        return screen;
    }

    static QWidget* field(ChatScreen& screen) { return screen.composerPane()->composer()->field(); }

    QString path(const QString& rest) const {
        return QStringLiteral("/api/mobile/%1%2").arg(tenant, rest);
    }

    qint64 post(const QString& token, qint64 roomId, const QString& body) {
        const auto reply =
            m_server.request("POST", path(QStringLiteral("/rooms/%1/messages").arg(roomId)), token,
                             {{QStringLiteral("body"), body}});
        return reply.status == 201
                   ? reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger()
                   : 0;
    }

    int unreadOf(const QString& token, qint64 roomId) {
        for (const auto& room : m_server.request("GET", path(QStringLiteral("/rooms")), token)
                                    .json()[QStringLiteral("rooms")]
                                    .toArray()) {
            if (room[QStringLiteral("id")].toInteger() == roomId)
                return room[QStringLiteral("unread_count")].toInt();
        }
        return -1;
    }

    // The server's log lines of requests whose line contains `what`.
    int requests(const QString& what) { return int(m_server.log().count(what)); }

    static std::optional<TimelineRow> rowOf(const TimelineView& view, const QString& key) {
        const int index = view.indexOf(key);
        return index < 0 ? std::nullopt : std::optional<TimelineRow>(view.rowAt(index));
    }

    static QString key(qint64 messageId) { return QStringLiteral("m%1").arg(messageId); }

    static QStringList dividers(const TimelineView& view) {
        QStringList keys;
        for (int i = 0; i < view.rowCount(); ++i) {
            if (view.rowAt(i).kind == TimelineRow::Kind::UnreadDivider)
                keys << view.rowAt(i).key();
        }
        return keys;
    }

    static const ChatMessage* find(const ChatRoomModel& model, qint64 id) {
        for (const auto& m : model.messages()) {
            if (m.id == id)
                return &m;
        }
        return nullptr;
    }

    // A new group of bob's with alice in it; once alice's lists hold it, it is live.
    qint64 newGroup(const QString& name) {
        const auto reply =
            m_server.request("POST", path(QStringLiteral("/rooms")), m_bobToken,
                             {{QStringLiteral("name"), name},
                              {QStringLiteral("member_user_ids"), QJsonArray{m_alice}}});
        return reply.json()[QStringLiteral("room")][QStringLiteral("id")].toInteger();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_alice = m_session.selfId();
        m_aliceToken = m_server.signIn(QStringLiteral("alice@velmio.test"));
        m_bobToken = m_server.signIn(QStringLiteral("bob@velmio.test"));
        m_general = m_session.roomNamed(QStringLiteral("全体"));
        QVERIFY(m_general > 0);
        // The live session holds the rooms of alice's lists.
        QVERIFY(m_session.waitUntilLive(m_general, bound));
    }

    void cleanupTestCase() { m_session.stop(); }

    // The first visit: alice left five messages unread. The divider stands above the first
    // of them, paging goes back one request at a time until the server has no more, and the
    // divider stays where it was after the mark-read and a live message.
    void dividerAndPaging() {
        QVERIFY(unreadOf(m_aliceToken, m_general) > 0);
        const QString pages =
            QStringLiteral("GET ") + path(QStringLiteral("/rooms/%1/messages").arg(m_general));
        const int before = requests(pages);
        auto screen = open(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        TimelineView& view = *screen->timeline();
        QCOMPARE(model.messages().size(), 50);
        QVERIFY(model.lastReadAtOpen());
        QCOMPARE(dividers(view).size(), 1);
        const QString divider = dividers(view).first();
        const qint64 firstUnread = divider.mid(1).toLongLong();
        QVERIFY(firstUnread > *model.lastReadAtOpen());
        QCOMPARE(view.rowAt(view.indexOf(divider) + 1).key(), key(firstUnread));
        // Opening marked the room read.
        QVERIFY(test::waitUntil([&] { return unreadOf(m_aliceToken, m_general) == 0; }, bound));

        // Near the top: one older page per scroll; a second nudge while loading asks nothing.
        view.verticalScrollBar()->setValue(0);
        view.verticalScrollBar()->setValue(1);
        view.verticalScrollBar()->setValue(0);
        QVERIFY(test::waitUntil([&] { return model.messages().size() == 100; }, bound));
        QVERIFY(test::waitUntil([&] { return requests(pages) == before + 2; }, bound));
        QVERIFY(test::waitUntil(
            [&] {
                view.verticalScrollBar()->setValue(0);
                return !model.hasMore();
            },
            bound));
        QVERIFY(!model.isLoadingOlder());
        QVERIFY(test::waitUntil([&] { return requests(pages) == before + 3; }, bound));
        // After the last page a scroll near the top asks nothing.
        view.verticalScrollBar()->setValue(10);
        view.verticalScrollBar()->setValue(0);
        QVERIFY(!model.isLoadingOlder());

        // A live message after the mark-read: the divider stays above the same message.
        const qint64 live = post(m_bobToken, m_general, QStringLiteral("あとから"));
        QVERIFY(test::waitUntil([&] { return view.indexOf(key(live)) >= 0; }, bound));
        QCOMPARE(dividers(view), QStringList{divider});
    }

    // A message two pages back: both older pages are loaded, the row is centred and
    // highlighted, and the highlight goes again. A second request for it does nothing.
    void jumpTwoPagesBack() {
        qint64 oldest = 0;
        std::optional<qint64> beforeId;
        for (int page = 0; page < 5; ++page) {
            QString query = QStringLiteral("/rooms/%1/messages?limit=50").arg(m_general);
            if (beforeId)
                query += QStringLiteral("&before_id=%1").arg(*beforeId);
            const auto json = m_server.request("GET", path(query), m_aliceToken).json();
            const auto messages = json[QStringLiteral("messages")].toArray();
            beforeId = messages.first()[QStringLiteral("id")].toInteger();
            oldest = *beforeId;
            if (!json[QStringLiteral("has_more")].toBool())
                break;
        }
        auto screen = std::make_unique<ChatScreen>(container(), nullptr, m_general, oldest,
                                                   ChatScreen::Timings{.highlight = 500ms});
        screen->resize(800, 600);
        screen->show();
        QSignalSpy jumped(screen.get(), &ChatScreen::jumped);
        QVERIFY(jumped.wait(int(std::chrono::milliseconds(bound).count())));
        QCOMPARE(jumped.first().first().toLongLong(), oldest);
        QVERIFY(!screen->model()->hasMore());
        TimelineView& view = *screen->timeline();
        QVERIFY(view.isRowVisible(key(oldest)));
        QVERIFY(rowOf(view, key(oldest))->highlighted);
        QVERIFY(test::waitUntil([&] { return !rowOf(view, key(oldest))->highlighted; }, 3s));
        QVERIFY(!screen->highlighted());

        // The same message asked for again, now through the focus request: taken and dropped.
        container().set(pendingFocusMessageProvider, std::optional<qint64>(oldest));
        QCoreApplication::processEvents();
        QVERIFY(!container().read(pendingFocusMessageProvider));
        QCOMPARE(jumped.size(), 1);
        QVERIFY(!screen->highlighted());
    }

    // Which message a room opens at: the route's "message_id" before a pending focus request,
    // which is dropped either way; either alone is jumped to.
    void openingTarget_data() {
        QTest::addColumn<bool>("route");
        QTest::addColumn<bool>("focus");
        QTest::newRow("both: the route wins") << true << true;
        QTest::newRow("route only") << true << false;
        QTest::newRow("focus request only") << false << true;
    }
    void openingTarget() {
        QFETCH(bool, route);
        QFETCH(bool, focus);
        const auto json =
            m_server
                .request("GET", path(QStringLiteral("/rooms/%1/messages").arg(m_general)),
                         m_aliceToken)
                .json();
        const auto messages = json[QStringLiteral("messages")].toArray();
        QVERIFY(messages.size() > 20);
        const qint64 routed = messages.at(10)[QStringLiteral("id")].toInteger();
        const qint64 focused = messages.at(20)[QStringLiteral("id")].toInteger();
        if (focus)
            container().set(pendingFocusMessageProvider, std::optional<qint64>(focused));
        auto screen = std::make_unique<ChatScreen>(
            container(), nullptr, m_general, route ? std::optional<qint64>(routed) : std::nullopt);
        QSignalSpy jumped(screen.get(), &ChatScreen::jumped);
        screen->resize(800, 600);
        screen->show();
        QVERIFY(jumped.wait(int(std::chrono::milliseconds(bound).count())));
        QCOMPARE(jumped.first().first().toLongLong(), route ? routed : focused);
        QVERIFY(!container().read(pendingFocusMessageProvider));
        QCoreApplication::processEvents();
        QCOMPARE(jumped.size(), 1);
    }

    // The read count of alice's own message follows the receipts; a live message of
    // someone else is marked read at once.
    void readCountsAndMarkReadAfterALiveMessage() {
        auto screen = open(m_general, {}, {.receipts = 200ms});
        QVERIFY(screen);
        TimelineView& view = *screen->timeline();
        // Live events count from the moment the first page, mark-read and receipts are in.
        QVERIFY(test::waitUntil([&] { return screen->model()->isLive(); }, bound));
        const qint64 mine = post(m_aliceToken, m_general, QStringLiteral("読んだら教えて"));
        QVERIFY(test::waitUntil([&] { return view.indexOf(key(mine)) >= 0; }, bound));
        QCOMPARE(rowOf(view, key(mine))->readCount, 0);
        QVERIFY(rowOf(view, key(mine))->permissions.mine);

        const auto read =
            m_server.request("POST", path(QStringLiteral("/rooms/%1/read").arg(m_general)),
                             m_bobToken, {{QStringLiteral("last_read_message_id"), mine}});
        QVERIFY(read.status < 300);
        QVERIFY(test::waitUntil([&] { return rowOf(view, key(mine))->readCount == 1; }, bound));

        const qint64 theirs = post(m_bobToken, m_general, QStringLiteral("読みました"));
        QVERIFY(theirs > 0);
        QVERIFY(test::waitUntil([&] { return view.indexOf(key(theirs)) >= 0; }, bound));
        QCOMPARE(rowOf(view, key(theirs))->readCount, 0); // not alice's: no count
        QVERIFY(test::waitUntil([&] { return unreadOf(m_aliceToken, m_general) == 0; }, bound));
    }

    // Every live event of the room changes its row; another room's events never reach it,
    // also when that room's id begins with this room's digits.
    void liveEvents() {
        // A look-alike of the general room ("1" → "14"), held by the live session.
        qint64 lookAlike = 0;
        for (int i = 0;
             i < 20 && !QString::number(lookAlike).startsWith(QString::number(m_general)); ++i)
            lookAlike = newGroup(QStringLiteral("似たルーム %1").arg(i));
        QVERIFY2(QString::number(lookAlike).startsWith(QString::number(m_general)),
                 "no look-alike room id");
        live().reloadLists();
        QVERIFY(test::waitUntil(
            [&] {
                return live().realtime()->subscribedChannels().contains(
                    RealtimeChannels::room(lookAlike));
            },
            bound));

        auto screen = open(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        QVERIFY(test::waitUntil([&] { return model.isLive(); }, bound));

        const qint64 elsewhere = post(m_bobToken, lookAlike, QStringLiteral("別の部屋"));
        const qint64 id = post(m_bobToken, m_general, QStringLiteral("最初の文"));
        QVERIFY(test::waitUntil([&] { return find(model, id); }, bound));
        QVERIFY(!find(model, elsewhere));

        const auto messagePath = path(QStringLiteral("/messages/%1").arg(id));
        QVERIFY(m_server
                    .request("PATCH", messagePath, m_bobToken,
                             {{QStringLiteral("body"), QStringLiteral("直した文")}})
                    .status < 300);
        QVERIFY(test::waitUntil(
            [&] {
                return find(model, id)->body == std::optional<QString>(QStringLiteral("直した文"));
            },
            bound));
        QVERIFY(find(model, id)->editedAt);

        QVERIFY(m_server
                    .request("POST", messagePath + QStringLiteral("/reactions"), m_bobToken,
                             {{QStringLiteral("emoji"), QStringLiteral("🎉")}})
                    .status < 300);
        QVERIFY(
            test::waitUntil([&] { return find(model, id)->reactionSummary.size() == 1; }, bound));
        QCOMPARE(find(model, id)->body, std::optional<QString>(QStringLiteral("直した文")));

        QVERIFY(m_server.request("POST", messagePath + QStringLiteral("/pin"), m_bobToken).status <
                300);
        QVERIFY(test::waitUntil([&] { return find(model, id)->isPinned(); }, bound));
        QCOMPARE(find(model, id)->reactionSummary.size(), 1);
        QVERIFY(m_server.request("POST", messagePath + QStringLiteral("/pin"), m_bobToken).status <
                300);
        QVERIFY(test::waitUntil([&] { return !find(model, id)->isPinned(); }, bound));

        QVERIFY(m_server.request("DELETE", messagePath, m_bobToken).status < 300);
        QVERIFY(test::waitUntil([&] { return !find(model, id); }, bound));
        QCOMPARE(screen->timeline()->indexOf(key(id)), -1);
        QVERIFY(!find(model, elsewhere));
    }

    // The router keeps the room's screen for a new "message_id" of the same room: the kept
    // screen jumps; another room's route does not move it.
    void aNewMessageIdOfTheSameRoomJumps() {
        AppRouter router([] { return SessionView{false, true, true, true}; });
        router.go(QStringLiteral("/rooms/%1").arg(m_general));
        auto screen = std::make_unique<ChatScreen>(container(), &router, m_general, std::nullopt);
        screen->resize(800, 600);
        screen->show();
        QVERIFY(test::waitUntil([&] { return !screen->model()->isLoading(); }, bound));
        QSignalSpy jumped(screen.get(), &ChatScreen::jumped);
        const qint64 target = screen->model()->messages().at(3).id;
        router.go(QStringLiteral("/rooms/%1?message_id=%2").arg(m_general + 1).arg(target));
        QCoreApplication::processEvents();
        QCOMPARE(jumped.size(), 0);
        router.go(QStringLiteral("/rooms/%1?message_id=%2").arg(m_general).arg(target));
        QVERIFY(jumped.size() == 1 || jumped.wait(int(std::chrono::milliseconds(bound).count())));
        QCOMPARE(jumped.first().first().toLongLong(), target);
        QCOMPARE(screen->highlighted(), std::optional<qint64>(target));
    }

    // A reaction, a pin and a vote from the rows go to the server and show its answer.
    void rowActionsReachTheServer() {
        auto screen = open(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        TimelineView& view = *screen->timeline();
        QVERIFY(test::waitUntil([&] { return model.isLive(); }, bound));
        const qint64 id = post(m_bobToken, m_general, QStringLiteral("反応してください"));
        QVERIFY(test::waitUntil([&] { return find(model, id); }, bound));

        Q_EMIT view.react(id, QStringLiteral("🙏"));
        QVERIFY(
            test::waitUntil([&] { return find(model, id)->reactionSummary.size() == 1; }, bound));
        QCOMPARE(find(model, id)->reactionSummary.first().emoji, QStringLiteral("🙏"));
        Q_EMIT view.togglePin(id);
        QVERIFY(test::waitUntil([&] { return find(model, id)->isPinned(); }, bound));
        QCOMPARE(find(model, id)->pinnedBy, std::optional<qint64>(m_alice));

        const ChatMessage* poll = nullptr;
        for (const auto& m : model.messages()) {
            if (m.poll)
                poll = &m;
        }
        QVERIFY(poll);
        const qint64 pollMessage = poll->id;
        Q_EMIT view.vote(pollMessage, 1);
        QVERIFY(test::waitUntil(
            [&] {
                const auto* m = find(model, pollMessage);
                return m->poll->tally.value(1).userIds.contains(m_alice);
            },
            bound));
    }

    // Someone else's message while alice reads history shows "新しいメッセージ", which goes to
    // it; her own message does not. More unread than one page shows "未読の先頭へ", which loads
    // back to the first unread message and shows it under the divider.
    void jumpPills() {
        const qint64 room = newGroup(QStringLiteral("未読の多い部屋"));
        const qint64 read = post(m_bobToken, room, QStringLiteral("ここまで読んだ"));
        QCOMPARE(m_server
                     .request("POST", path(QStringLiteral("/rooms/%1/read").arg(room)),
                              m_aliceToken, {{QStringLiteral("last_read_message_id"), read}})
                     .status,
                 200);
        qint64 firstUnread = 0;
        for (int i = 0; i < 70; ++i) {
            const qint64 id = post(m_bobToken, room, QStringLiteral("未読 %1").arg(i));
            firstUnread = firstUnread ? firstUnread : id;
        }
        auto screen = open(room);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        TimelineView& view = *screen->timeline();
        ChatJumpPills& pills = *screen->jumpPills();
        QVERIFY(pills.firstUnread()->isVisible());
        QVERIFY(!pills.newMessages()->isVisible());
        QTest::mouseClick(pills.firstUnread(), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !model.hasMore() || model.contains(read); }, bound));
        QVERIFY(test::waitUntil([&] { return view.isRowVisible(key(firstUnread)); }, bound));
        QCOMPARE(dividers(view), QStringList{TimelineRow::unreadDivider(firstUnread).key()});
        QVERIFY(!pills.firstUnread()->isVisible());

        QVERIFY(test::waitUntil([&] { return model.isLive(); }, bound));
        QVERIFY(!view.isAtBottom());
        const qint64 own = post(m_aliceToken, room, QStringLiteral("わたしの"));
        QVERIFY(test::waitUntil([&] { return model.contains(own); }, bound));
        QVERIFY(!pills.newMessages()->isVisible());
        const qint64 theirs = post(m_bobToken, room, QStringLiteral("新着です"));
        QVERIFY(test::waitUntil([&] { return model.contains(theirs); }, bound));
        QVERIFY(pills.newMessages()->isVisible());
        QVERIFY(!view.isRowVisible(key(theirs)));
        screen->grab().save(test::artifactPath(QStringLiteral("timeline-new-messages-pill.png")));
        QTest::mouseClick(pills.newMessages(), Qt::LeftButton);
        QVERIFY(view.isAtBottom());
        QVERIFY(view.isRowVisible(key(theirs)));
        QVERIFY(!pills.newMessages()->isVisible());
    }

    // Keys alone read the room back to its first message: Page Up past the loaded page asks
    // for the next one, Home goes on loading until the oldest message is the current row.
    void keyboardReadsTheWholeHistory() {
        auto screen = openFocused(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        TimelineView& view = *screen->timeline();
        view.setFocus();
        QVERIFY(test::waitUntil([&] { return view.hasFocus(); }, bound));
        const int loaded = int(model.messages().size());
        for (int i = 0; i < 200 && int(model.messages().size()) == loaded; ++i) {
            QTest::keyClick(&view, Qt::Key_PageUp);
            QCoreApplication::processEvents();
        }
        QVERIFY(test::waitUntil([&] { return int(model.messages().size()) > loaded; }, bound));
        QVERIFY(view.hasFocus());

        QTest::keyClick(&view, Qt::Key_Home);
        QVERIFY(
            test::waitUntil([&] { return !model.hasMore() && !model.isLoadingOlder(); }, bound));
        QVERIFY(test::waitUntil([&] { return view.currentRow() == 0; }, bound));
        QCOMPARE(view.rowAt(0).messageId, model.messages().first().id);
        QVERIFY(view.isRowVisible(view.rowAt(0).key()));
        QVERIFY(view.hasFocus());
        // End comes back to the newest.
        QTest::keyClick(&view, Qt::Key_End);
        QCOMPARE(view.currentRow(), view.rowCount() - 1);
        QVERIFY(view.isAtBottom());
    }

    // Page Up/Down and Ctrl+Home/End typed in the composer move the timeline; the composer
    // keeps the focus and its text.
    void pagingKeysFromTheComposer() {
        auto screen = openFocused(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        TimelineView& view = *screen->timeline();
        QWidget* input = field(*screen);
        QVERIFY(test::waitUntil([&] { return input->hasFocus(); }, bound));
        screen->composerPane()->composer()->field()->setPlainText(QStringLiteral("書きかけ"));
        const auto text = [&] {
            return screen->composerPane()->composer()->field()->toPlainText();
        };
        QCOMPARE(text(), QStringLiteral("書きかけ"));
        QVERIFY(view.isAtBottom());
        const int bottom = view.verticalScrollBar()->value();
        QTest::keyClick(input, Qt::Key_PageUp);
        QVERIFY(view.verticalScrollBar()->value() < bottom);
        const int pagedUp = view.verticalScrollBar()->value();
        QTest::keyClick(input, Qt::Key_PageDown);
        QVERIFY(view.verticalScrollBar()->value() > pagedUp);
        QTest::keyClick(input, Qt::Key_Home, Qt::ControlModifier);
        QVERIFY(
            test::waitUntil([&] { return !model.hasMore() && !model.isLoadingOlder(); }, bound));
        QVERIFY(test::waitUntil(
            [&] { return view.isRowVisible(view.rowAt(0).key()) && view.isFollowingTop(); },
            bound));
        QTest::keyClick(input, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(view.isAtBottom());
        QVERIFY(input->hasFocus());
        QCOMPARE(text(), QStringLiteral("書きかけ"));
        screen->composerPane()->composer()->field()->clear();
    }

    // Opening a room puts the keyboard in its composer; opening it at a message puts it on
    // that message's row.
    void focusOnOpening() {
        {
            auto screen = openFocused(m_general);
            QVERIFY(screen);
            QVERIFY(test::waitUntil([&] { return field(*screen)->hasFocus(); }, bound));
        }
        const auto messages =
            m_server
                .request("GET", path(QStringLiteral("/rooms/%1/messages").arg(m_general)),
                         m_aliceToken)
                .json()[QStringLiteral("messages")]
                .toArray();
        const qint64 target = messages.at(5)[QStringLiteral("id")].toInteger();
        auto screen = openFocused(m_general, target);
        QVERIFY(screen);
        TimelineView& view = *screen->timeline();
        QVERIFY(test::waitUntil([&] { return view.hasFocus(); }, bound));
        QCOMPARE(view.currentRow(), view.indexOf(key(target)));
        QVERIFY(!field(*screen)->hasFocus());
    }

    void emptyRoomAsksNoMarkRead() {
        const qint64 room = newGroup(QStringLiteral("からっぽ"));
        auto screen = open(room);
        QVERIFY(screen);
        auto* empty = screen->findChild<QLabel*>(QStringLiteral("chatEmpty"));
        QVERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("まだメッセージはありません"));
        QVERIFY(test::waitUntil([&] { return screen->model()->isLive(); }, bound));
        QCOMPARE(requests(path(QStringLiteral("/rooms/%1/read").arg(room))), 0);
    }

    void failedFirstPageSaysSo() {
        auto screen = open(987654);
        QVERIFY(screen);
        QVERIFY(test::waitUntil([&] { return Toast::current(screen.get()); }, bound));
        QVERIFY(Toast::current(screen.get())
                    ->text()
                    .startsWith(QStringLiteral("メッセージ取得に失敗: ")));
        QVERIFY(screen->findChild<QLabel*>(QStringLiteral("chatEmpty"))->isVisible());
        QVERIFY(!screen->model()->isLive());
    }

    // The screen holds the room's channel while open; closing it gives only its own hold
    // up, so the sidebar still hears the room.
    void closingLeavesTheRoomLiveForTheSidebar() {
        const QString channel = RealtimeChannels::room(m_general);
        {
            auto screen = open(m_general);
            QVERIFY(screen);
            QVERIFY(test::waitUntil([&] { return screen->model()->isLive(); }, bound));
        }
        RealtimeService* realtime = live().realtime();
        QVERIFY(realtime->heldChannels().contains(channel));
        QVERIFY(realtime->subscribedChannels().contains(channel));
        bool heard = false;
        QObject listening;
        connect(&live(), &LiveSyncService::eventArrived, &listening,
                [&](LiveEventKind kind, const RealtimeEvent& event) {
                    heard =
                        heard || (kind == LiveEventKind::MessageSent && event.channel == channel);
                });
        QVERIFY(post(m_bobToken, m_general, QStringLiteral("まだ聞こえますか")) > 0);
        QVERIFY(test::waitUntil([&] { return heard; }, bound));
    }
};

QTEST_MAIN(TestChatScreen)
#include "test_chat_screen.moc"
