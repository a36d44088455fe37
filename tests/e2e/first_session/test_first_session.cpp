// A first session in a real window on an X display: sign in through the (headless)
// browser, choose a tenant, and see the unread pill of a room light up when another user
// posts; then sign out and in again in the same run and see the next post count on the
// pill. A screenshot of the final window is kept as a test artifact.
#include "artifacts.h"
#include "container/provider_container.h"
#include "signed_in_window.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"
#include "widgets/unread_badge.h"

#include <QJsonArray>
#include <QSet>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

class TestFirstSession : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;

    QJsonArray rooms(const QString& token, const QString& tenant) {
        return m_parts.server()
            .request("GET", QStringLiteral("/api/mobile/%1/rooms").arg(tenant), token)
            .json()
            .value(QStringLiteral("rooms"))
            .toArray();
    }

    // A group room both users are in where alice has nothing unread yet.
    qint64 quietSharedRoom(const QString& alice, const QString& bob, const QString& tenant) {
        QSet<qint64> bobs;
        for (const auto& room : rooms(bob, tenant))
            bobs.insert(room[QStringLiteral("id")].toInteger());
        for (const auto& room : rooms(alice, tenant)) {
            const qint64 id = room[QStringLiteral("id")].toInteger();
            if (room[QStringLiteral("type")].toString() == QStringLiteral("group") &&
                room[QStringLiteral("unread_count")].toInteger() == 0 && bobs.contains(id))
                return id;
        }
        return 0;
    }

    void postAsBob(const QString& bob, qint64 roomId, const QString& body) {
        const auto posted = m_parts.server().request(
            "POST", QStringLiteral("/api/mobile/velmio/rooms/%1/messages").arg(roomId), bob,
            {{QStringLiteral("body"), body}});
        QCOMPARE(posted.status, 201);
    }

    static bool waitForPill(QWidget& window, const QString& rowName, const QString& text) {
        return test::waitUntil(
            [&] {
                QWidget* current = test::shownChild<QWidget>(window, rowName);
                auto* pill = current ? current->findChild<UnreadBadge*>() : nullptr;
                return pill && pill->text() == text;
            },
            30s);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText())); }

    void signInChooseTenantAndSeeTheUnreadPill() {
        ProviderContainer container(m_parts.server().clientConfig());
        m_parts.prepare(container);

        QWidget window;
        window.setWindowTitle(VelmioApp::title());
        test::SignedInWindow::mount(container, &window);
        window.resize(1100, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::SignedInWindow::signIn(window));

        const QString alice = m_parts.server().signIn(QStringLiteral("alice@velmio.test"));
        const QString bob = m_parts.server().signIn(QStringLiteral("bob@velmio.test"));
        const qint64 roomId = quietSharedRoom(alice, bob, QStringLiteral("velmio"));
        QVERIFY2(roomId > 0, "no quiet room shared by alice and bob");
        const QString rowName = QStringLiteral("roomRow-%1").arg(roomId);
        QVERIFY(test::waitUntil([&] { return test::shownChild<QWidget>(window, rowName); }, 30s));
        QWidget* row = test::shownChild<QWidget>(window, rowName);
        QVERIFY(!row->findChild<UnreadBadge*>());

        postAsBob(bob, roomId, QStringLiteral("こんにちは、アリスさん"));
        QVERIFY(waitForPill(window, rowName, QStringLiteral("1")));

        // Closing the window only hides it, so signing out and in again within one run is
        // the common case: the new session is just as live.
        QWidget* logout = nullptr;
        QVERIFY(test::waitUntil(
            [&] { return (logout = test::shownChild<QWidget>(window, "logoutButton")); }, 10s));
        QTest::mouseClick(logout, Qt::LeftButton);
        QVERIFY(test::SignedInWindow::signIn(window));
        QVERIFY(waitForPill(window, rowName, QStringLiteral("1")));
        postAsBob(bob, roomId, QStringLiteral("おかえりなさい"));
        QVERIFY(waitForPill(window, rowName, QStringLiteral("2")));
        QCoreApplication::processEvents(); // the last layout pass, before the grab
        const QString shot = test::artifactPath(QStringLiteral("first_session.png"));
        QVERIFY(window.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

QTEST_MAIN(TestFirstSession)
#include "test_first_session.moc"
