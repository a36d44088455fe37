// The room's files against the local server: the empty text, a card per file with its size,
// and a card opening the file in the viewer with the kind its name and type give.
#include "container/provider_container.h"
#include "providers/service_providers.h"
#include "routing/router_provider.h"
#include "screens/files/room_files_screen.h"
#include "screens/pins/tool_card.h"
#include "screens/pins/tool_page.h"
#include "screens/viewer/attachment_viewer.h"
#include "screens/viewer/text_preview.h"
#include "services/api/mobile_api_service.h"
#include "signed_in_session.h"
#include "wait.h"

#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

// One signed-in session against the local server serves every test. It is started once in
// initTestCase, and each test makes its own room, so files from one test never appear in another.
class TestRoomFilesScreen : public QObject {
    Q_OBJECT

    test::SignedInSession m_session;
    // Token of the user who creates the rooms.
    QString m_alice;
    // Holds the file uploaded by cardOpensTheViewer; it is removed with the test object.
    QTemporaryDir m_dir;

    qint64 newRoom(const QString& name) { return m_session.createRoom(m_alice, name); }

    // The screen gets the session's container and router. The wait ends when the page stops
    // showing its loading state, up to 15 s, so the checks that follow see loaded content.
    std::unique_ptr<RoomFilesScreen> openScreen(qint64 room) {
        auto screen = std::make_unique<RoomFilesScreen>(
            m_session.container(), &m_session.container().read(routerProvider), room);
        screen->resize(900, 700);
        screen->show();
        test::waitUntil([&] { return !screen->page()->isLoadingShown(); }, 15s);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() {
        // The viewer's cache goes to the test folders, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        // Every room in these tests is created with this token.
        m_alice = m_session.tokenOf(QStringLiteral("alice@velmio.test"));
    }

    void empty() {
        auto screen = openScreen(newRoom(QStringLiteral("ファイルなし")));
        QCOMPARE(screen->page()->bodyText(), QStringLiteral("共有されたファイルはありません"));
    }

    void cardOpensTheViewer() {
        const qint64 room = newRoom(QStringLiteral("ファイルあり"));
        const QString path = m_dir.filePath(QStringLiteral("NOTES.MD"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 1536 bytes is 1536 / 1024 = 1.5 KB, the subtitle the card is expected to show.
        file.write(QByteArray(1536, 'n'));
        file.close();
        auto& api = m_session.container().read(mobileApiProvider);
        // The file path is sent as the message's attachment. The await blocks until the server has
        // taken the post.
        test::await(api.postMessage(m_session.tenant(), room, {path}, std::nullopt, std::nullopt));

        auto screen = openScreen(room);
        const auto cards = screen->page()->cards();
        QCOMPARE(int(cards.size()), 1);
        QCOMPARE(cards.first()->title(), QStringLiteral("NOTES.MD"));
        QCOMPARE(cards.first()->subtitle(), QStringLiteral("1.5 KB"));

        // Clicking the card opens the viewer held by the screen; it loads the file asynchronously,
        // hence the wait.
        cards.first()->click();
        AttachmentViewer* viewer = screen->viewer();
        QVERIFY(viewer);
        QVERIFY(test::waitUntil([&] { return !viewer->isLoading(); }, 15s));
        QVERIFY2(viewer->errorText().isEmpty(), qPrintable(viewer->errorText()));
        // The upper-case ".MD" name still yields the text preview, which shows the full 1536
        // characters.
        auto* preview = qobject_cast<TextPreview*>(viewer->preview());
        QVERIFY(preview);
        QCOMPARE(preview->shownText(), QString(1536, QLatin1Char('n')));
        viewer->close();
    }
};

QTEST_MAIN(TestRoomFilesScreen)
#include "test_room_files_screen.moc"
