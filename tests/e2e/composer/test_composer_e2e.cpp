// Writing in a room in a real window on an X display: sign in, open the room from the
// sidebar, type a message with a mention picked from the keyboard, attach a file and send it
// with Enter; edit it in its dialog, react to it, and see another user's reaction arrive
// live. A screenshot of the window is kept as a test artifact.
#include "artifacts.h"
#include "container/provider_container.h"
#include "providers/draft_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/composer/message_composer_controller.h"
#include "screens/chat/dialogs/edit_message_dialog.h"
#include "screens/chat/timeline/timeline_view.h"
#include "services/drafts/draft_storage.h"
#include "signed_in_window.h"
#include "typing.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Scans the loaded messages and returns null when the id is not among them. The pointer points
// into the model's list, so the polls look it up again each time.
const ChatMessage* find(const ChatRoomModel& model, qint64 id) {
    for (const auto& m : model.messages()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

// Gives 0 when the summary has no entry for the emoji, so a count can be polled upward from zero.
qint64 countOf(const ChatMessage& message, const QString& emoji) {
    for (const auto& reaction : message.reactionSummary) {
        if (reaction.emoji == emoji)
            return reaction.count;
    }
    return 0;
}

} // namespace

class TestComposerE2e : public QObject {
    Q_OBJECT

    test::SignedInWindow m_parts;
    // Holds both the drafts file and the attachment, and is removed with the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_parts.start(), qPrintable(m_parts.errorText())); }

    void writeEditAndReact() {
        test::DevServerFixture& server = m_parts.server();
        ProviderContainer container(server.clientConfig());
        const QString drafts = m_dir.filePath(QStringLiteral("drafts.ini"));
        // Sends draft storage to a file in the temporary directory; it is set up before the window
        // is built from the container.
        container.overrideWith(draftStorageProvider, [drafts](ProviderContainer&) {
            return std::make_unique<DraftStorage>(drafts);
        });
        m_parts.prepare(container);

        QWidget window;
        test::SignedInWindow::show(container, window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(test::SignedInWindow::signIn(window));

        const QString bob = server.signIn(QStringLiteral("bob@velmio.test"));
        // Bob's numeric id is needed to check how his mention is encoded in the sent body.
        const qint64 bobId = server.request("GET", QStringLiteral("/api/mobile/auth/me"), bob)
                                 .json()[QStringLiteral("user")][QStringLiteral("id")]
                                 .toInteger();
        const qint64 general =
            server.roomNamed(QStringLiteral("velmio"), bob, QStringLiteral("全体"));
        QVERIFY(general > 0 && bobId > 0);

        ChatScreen* screen = test::SignedInWindow::openRoom(window, general);
        QVERIFY(screen);
        // Typing starts only after the room is live, its detail is known and the composer's draft
        // has been loaded.
        QVERIFY(test::waitUntil(
            [&] {
                return screen->model()->isLive() && screen->model()->detail() &&
                       screen->composerPane()->composer()->isDraftLoaded();
            },
            30s));
        ChatRoomModel& model = *screen->model();
        MessageComposer* composer = screen->composerPane()->composer();

        // Typed for real: the mention from the keyboard, then the text and a file.
        ComposerTextEdit* field = composer->field();
        // The key clicks and the mouse click need an active window and a focused field.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(field->viewport(), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return field->hasFocus(); }, 5s));
        test::typeText(field, QStringLiteral("@佐藤"));
        QVERIFY(test::waitUntil([&] { return composer->isMentionOpen(); }, 5s));
        // With the mention list open, Return picks the candidate instead of sending, which leaves
        // "@佐藤 ボブ " in the field.
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->toPlainText(), QStringLiteral("@佐藤 ボブ "));
        test::typeText(field, QStringLiteral("確認お願いします"));
        QFile file(m_dir.filePath(QStringLiteral("議事録.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("minutes");
        file.close();
        composer->controller().addAttachment(file.fileName());
        // The new message is recognised by a larger id than the last one loaded, with 0 when the
        // room shows none.
        const qint64 before = model.messages().isEmpty() ? 0 : model.messages().last().id;
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(test::waitUntil(
            [&] { return !model.messages().isEmpty() && model.messages().last().id > before; },
            30s));
        const qint64 id = model.messages().last().id;
        // The mention is sent as @u plus the id: if bobId were 2, the body would be "@u2
        // 確認お願いします".
        QCOMPARE(model.messages().last().body, QStringLiteral("@u%1 確認お願いします").arg(bobId));
        QCOMPARE(model.messages().last().attachments.size(), 1);
        const QString key = QStringLiteral("m%1").arg(id);
        QVERIFY(test::waitUntil([&] { return screen->timeline()->isRowVisible(key); }, 30s));
        // A successful send empties the field.
        QVERIFY(field->toPlainText().isEmpty());

        // Edited in its dialog.
        Q_EMIT screen->editRequested(id);
        EditMessageDialog* dialog = nullptr;
        QVERIFY(test::waitUntil(
            [&] {
                // Looked up under the screen and accepted only once it is visible.
                dialog = screen->findChild<EditMessageDialog*>();
                return dialog && dialog->isVisible();
            },
            10s));
        // Selecting everything first makes the typed text replace the old body.
        dialog->field()->selectAll();
        test::typeText(dialog->field(), QStringLiteral("確認お願いします (修正)"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("editMessageSave")),
                          Qt::LeftButton);
        QVERIFY(test::waitUntil(
            [&] {
                const auto* m = find(model, id);
                return m && m->isEdited() && m->body == QStringLiteral("確認お願いします (修正)");
            },
            30s));

        // Alice reacts from the row; bob's reaction comes in live.
        const QString thumbs = QStringLiteral("👍");
        // Emits the row's react signal directly; Alice's own reaction makes the count 1.
        Q_EMIT screen->timeline()->react(id, thumbs);
        QVERIFY(test::waitUntil([&] { return countOf(*find(model, id), thumbs) == 1; }, 30s));
        // Bob reacts through the server API, not the window; status / 100 == 2 accepts any 2xx
        // response.
        const auto reacted = server.request(
            "POST", QStringLiteral("/api/mobile/velmio/messages/%1/reactions").arg(id), bob,
            {{QStringLiteral("emoji"), thumbs}});
        QCOMPARE(reacted.status / 100, 2);
        // A count of 2 shows that Bob's reaction reached the model live.
        QVERIFY(test::waitUntil([&] { return countOf(*find(model, id), thumbs) == 2; }, 30s));

        // Runs the last layout pass before the grab.
        QCoreApplication::processEvents();
        const QString shot = test::artifactPath(QStringLiteral("composer.png"));
        QVERIFY(window.grab().save(shot));
        qInfo("screenshot: %s", qPrintable(shot));
    }
};

// Creates the application and runs the private slots, with initTestCase first.
QTEST_MAIN(TestComposerE2e)
#include "test_composer_e2e.moc"
