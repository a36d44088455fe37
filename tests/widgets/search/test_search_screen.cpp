// The search screen against the local server: the two-character rule (counted on the
// trimmed text for the request, on the typed text for the empty line), one request per burst
// of typing, Japanese hits in a group and in a DM, and a hit opening its room at the message.
#include "container/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "screens/search/search_screen.h"
#include "services/api/mobile_api_service.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestSearchScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    qint64 m_general = 0;
    qint64 m_groupHit = 0;
    qint64 m_dm = 0;
    qint64 m_dmHit = 0;

    int searches() {
        return m_session.requests(QStringLiteral("GET ") + m_session.path("/search"));
    }

    std::unique_ptr<SearchScreen> openScreen() {
        auto screen = std::make_unique<SearchScreen>(m_session.container(),
                                                     &m_session.container().read(routerProvider));
        screen->resize(800, 600);
        screen->show();
        return screen;
    }

    // Waits out the debounce and any answer, then a little more for a late one.
    static void settle(SearchScreen& screen) {
        QTest::qWait(int(SearchScreen::debounce.count()) + 100);
        test::waitUntil([&] { return !screen.isSearching(); }, 10s);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        auto& server = m_session.server();
        const QString bob = m_session.tokenOf(QStringLiteral("bob@velmio.test"));
        m_general = m_session.roomNamed(QStringLiteral("全体"));
        QVERIFY(m_general > 0);
        m_groupHit =
            server
                .request("POST",
                         m_session.path(QStringLiteral("/rooms/%1/messages").arg(m_general)), bob,
                         {{QStringLiteral("body"), QStringLiteral("明日は桜餅を持っていきます")}})
                .json()[QStringLiteral("message")][QStringLiteral("id")]
                .toInteger();
        const qint64 bobId = server.request("GET", QStringLiteral("/api/mobile/auth/me"), bob)
                                 .json()[QStringLiteral("user")][QStringLiteral("id")]
                                 .toInteger();
        auto& api = m_session.container().read(mobileApiProvider);
        m_dm = test::await(api.startDirectDm(m_session.tenant(), bobId)).id;
        m_dmHit =
            server
                .request("POST", m_session.path(QStringLiteral("/rooms/%1/messages").arg(m_dm)),
                         bob, {{QStringLiteral("body"), QStringLiteral("桜餅の件、了解です")}})
                .json()[QStringLiteral("message")][QStringLiteral("id")]
                .toInteger();
        QVERIFY(m_groupHit > 0 && m_dmHit > 0);
    }

    void startsEmpty() {
        auto screen = openScreen();
        QCOMPARE(screen->page()->bodyText(), QStringLiteral("2文字以上で検索できます"));
        QVERIFY(test::waitUntil([&] { return screen->queryField()->hasFocus(); }));
    }

    // Short or blank queries send nothing; the line under the field follows the typed text.
    void twoCharacterRule_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("body");
        QTest::newRow("one character")
            << QStringLiteral("桜") << QStringLiteral("2文字以上で検索できます");
        QTest::newRow("two blanks")
            << QStringLiteral("  ") << QStringLiteral("結果が見つかりません");
        QTest::newRow("one character between blanks")
            << QStringLiteral(" 桜 ") << QStringLiteral("結果が見つかりません");
    }
    void twoCharacterRule() {
        QFETCH(QString, typed);
        QFETCH(QString, body);
        auto screen = openScreen();
        const int before = searches();
        screen->queryField()->setText(typed);
        settle(*screen);
        QCOMPARE(searches(), before);
        QCOMPARE(screen->page()->bodyText(), body);
    }

    // A burst of keystrokes sends one request, 400 ms after the last one; the Japanese query
    // finds the group message and the DM, and shortening it to one character clears them.
    void typingAndHits() {
        auto screen = openScreen();
        const int before = searches();
        QSignalSpy answered(screen.get(), &SearchScreen::answered);
        QElapsedTimer sinceLast;
        for (const QString& text : {QStringLiteral("桜"), QStringLiteral("桜餅"),
                                    QStringLiteral("桜"), QStringLiteral("桜餅")}) {
            screen->queryField()->setText(text);
            sinceLast.start();
            QTest::qWait(50);
        }
        QVERIFY(answered.wait(10000));
        QVERIFY(sinceLast.elapsed() >= 400);
        QCOMPARE(searches(), before + 1);

        QList<qint64> ids;
        for (const auto& hit : screen->results())
            ids << hit.message.id;
        QVERIFY(ids.contains(m_groupHit));
        QVERIFY(ids.contains(m_dmHit));
        QStringList titles;
        for (const ToolCard* card : screen->page()->cards())
            titles << card->title();
        QVERIFY(titles.filter(QStringLiteral(" in 全体")).size() >= 1);
        QVERIFY(titles.filter(QStringLiteral(" in (DM)")).size() >= 1);
        for (const ToolCard* card : screen->page()->cards())
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2} \\d\\d:\\d\\d$"))
                        .match(card->trailing())
                        .hasMatch());

        // A hit opens its room at the message.
        auto& router = m_session.container().read(routerProvider);
        const qsizetype index = ids.indexOf(m_dmHit);
        screen->page()->cards().at(index)->click();
        QCOMPARE(router.location(),
                 QStringLiteral("/rooms/%1?message_id=%2").arg(m_dm).arg(m_dmHit));

        screen->queryField()->setText(QStringLiteral("桜"));
        QVERIFY(test::waitUntil([&] { return screen->results().isEmpty(); }, 5s));
        QCOMPARE(screen->page()->bodyText(), QStringLiteral("2文字以上で検索できます"));
    }
};

QTEST_MAIN(TestSearchScreen)
#include "test_search_screen.moc"
