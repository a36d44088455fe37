// A room in a real window on an X display: sign in through the (headless) browser, choose the
// tenant, open a room from the sidebar and see another user's message arrive live in its
// timeline. A screenshot of the window is kept as a test artifact.
#include "artifacts.h"
#include "container/provider_container.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/timeline/timeline_view.h"
#include "signed_in_window.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestChatRoomE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText())); }

    void openARoomAndReceiveALiveMessage() {
        test::DevServerFixture& server = m_parts.server();
        ProviderContainer container(server.clientConfig());
        m_parts.prepare(container);

        QWidget window;
        window.setWindowTitle(VelmioApp::title());
        test::SignedInWindow::mount(container, &window);
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::SignedInWindow::signIn(window));

        const QString bob = server.signIn(QStringLiteral("bob@velmio.test"));
        const qint64 general =
            server.roomNamed(QStringLiteral("velmio"), bob, QStringLiteral("全体"));
        QVERIFY(general > 0);

        ChatScreen* screen = test::SignedInWindow::openRoom(window, general);
        QVERIFY(screen);
        QVERIFY(test::waitUntil([&] { return screen->model()->isLive(); }, 30s));

        const auto posted = server.request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(general), bob,
            {{QStringLiteral("body"), QStringLiteral("**ライブ** で届いたメッセージです")}});
        QCOMPARE(posted.status, 201);
        const qint64 id =
            posted.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
        const QString key = QStringLiteral("m%1").arg(id);
        QVERIFY(test::waitUntil([&] { return screen->timeline()->isRowVisible(key); }, 30s));

        // The message and the mark-read reload the lists: the sidebar settles first.
        auto rooms = container.watch(roomsProvider);
        auto dms = container.watch(dmListProvider);
        QVERIFY(test::waitUntil(
            [&] {
                return !rooms.value().isLoading() && !dms.value().isLoading() &&
                       test::shownChild(window, QStringLiteral("roomRow-%1").arg(general));
            },
            30s));
        QCoreApplication::processEvents(); // the last layout pass, before the grab
        const QString shot = test::artifactPath(QStringLiteral("chat_room.png"));
        QVERIFY(window.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

QTEST_MAIN(TestChatRoomE2e)
#include "test_chat_room_e2e.moc"
