// The pinned list against the local server: an empty room's text, a pinned message's card
// (author, body, pin time) and a card leading back to the room with the message to scroll to;
// the cards are one Tab stop, the arrows moving between them, each read with its time.
#include "container/provider_container.h"
#include "providers/session_providers.h"
#include "routing/router_provider.h"
#include "screens/pins/pinned_screen.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

// Shares one signed-in session across all tests; each test makes its own room, so pins from one
// test never show in another.
class TestPinnedScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    QString m_alice;

    // Returns the new room's id; `empty()` checks that it is positive as a sign that creation
    // worked.
    qint64 newRoom(const QString& name) { return m_session.createRoom(m_alice, name); }

    // Posts as the account and returns the new message's id from the answer; if the answer lacks
    // that id, `toInteger` gives 0.
    qint64 post(qint64 room, const QString& body) {
        return m_session.server()
            .request("POST", m_session.path(QStringLiteral("/rooms/%1/messages").arg(room)),
                     m_alice, {{QStringLiteral("body"), body}})
            .json()[QStringLiteral("message")][QStringLiteral("id")]
            .toInteger();
    }

    // The router comes from the container, so a card click moves the same router the tests read
    // afterwards.
    std::unique_ptr<PinnedScreen> openScreen(qint64 room) {
        auto screen = std::make_unique<PinnedScreen>(
            m_session.container(), &m_session.container().read(routerProvider), room);
        screen->resize(800, 600);
        screen->show();
        // The screen is returned once loading has ended, so callers read its cards or body text
        // directly.
        test::waitUntil([&] { return !screen->page()->isLoadingShown(); }, 15s);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_alice = m_session.tokenOf(QStringLiteral("alice@velmio.test"));
    }

    void empty() {
        const qint64 room = newRoom(QStringLiteral("ピンなし"));
        QVERIFY(room > 0);
        auto screen = openScreen(room);
        // The text shown when the room has no pinned message.
        QCOMPARE(screen->page()->bodyText(),
                 QStringLiteral("ピン留めされたメッセージはありません"));
    }

    void cardLeadsToTheMessage() {
        const qint64 room = newRoom(QStringLiteral("ピンあり"));
        // The body has four lines; only its first line is required at the start of the card's
        // subtitle.
        const qint64 pinned = post(room, QStringLiteral("大事なお知らせ\n二行目\n三行目\n四行目"));
        // This message stays unpinned, so a single card shows that only pinned messages are
        // listed.
        post(room, QStringLiteral("ふつうのメッセージ"));
        QCOMPARE(m_session.server()
                     .request("POST",
                              m_session.path(QStringLiteral("/messages/%1/pin").arg(pinned)),
                              m_alice)
                     .status,
                 200);
        auto screen = openScreen(room);
        const auto cards = screen->page()->cards();
        QCOMPARE(int(cards.size()), 1);
        QVERIFY(cards.first()->subtitle().startsWith(QStringLiteral("大事なお知らせ")));
        QVERIFY(!cards.first()->title().isEmpty());
        // The pin time reads as month/day with one or two digits, then hour:minute with two, for
        // example "3/7 09:05".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d$"))
                    .match(cards.first()->trailing())
                    .hasMatch());

        // The click must both store the message id in `pendingFocusMessageProvider` and route to
        // the room's path.
        cards.first()->click();
        QVERIFY(m_session.container().read(pendingFocusMessageProvider) ==
                std::optional<qint64>(pinned));
        QCOMPARE(m_session.container().read(routerProvider).location(),
                 QStringLiteral("/rooms/%1").arg(room));
    }

    void cardsAreOneTabStop() {
        const qint64 room = newRoom(QStringLiteral("ピンいくつも"));
        // Three messages, each pinned with a 200 answer before the screen opens.
        for (int i = 0; i < 3; ++i) {
            const qint64 id = post(room, QStringLiteral("お知らせ %1").arg(i));
            QCOMPARE(m_session.server()
                         .request("POST",
                                  m_session.path(QStringLiteral("/messages/%1/pin").arg(id)),
                                  m_alice)
                         .status,
                     200);
        }
        auto screen = openScreen(room);
        // Key clicks and focus checks need an active window; `qWaitForWindowActive` fails the test
        // if the window never becomes active.
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        const auto cards = screen->page()->cards();
        QCOMPARE(int(cards.size()), 3);
        // Each card's accessible description equals its trailing time, so a screen reader reads
        // the time along with the card.
        for (ToolCard* card : cards)
            QCOMPARE(QAccessible::queryAccessibleInterface(card)->text(QAccessible::Description),
                     card->trailing());
        cards.first()->setFocus(Qt::TabFocusReason);
        // Down moves the focus from the first card to the second.
        QTest::keyClick(cards.first(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), cards.at(1));
        // Tab leaves the list from any card; Shift+Tab comes back to the card left.
        QTest::keyClick(cards.at(1), Qt::Key_Tab);
        // Tab from the middle card lands on a widget that is not a card, so the list takes one Tab
        // stop.
        QVERIFY(!cards.contains(qobject_cast<ToolCard*>(QApplication::focusWidget())));
        // Shift+Tab comes back to the card that was left, the second one, not to the first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), cards.at(1));
        // End jumps to the last card.
        QTest::keyClick(cards.at(1), Qt::Key_End);
        QCOMPARE(QApplication::focusWidget(), cards.at(2));
    }
};

QTEST_MAIN(TestPinnedScreen)
#include "test_pinned_screen.moc"
