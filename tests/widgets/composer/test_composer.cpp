// The room's composer and its actions against the local server, offscreen: a mention picked
// from the keyboard (given name alone beside given and family name) sent with a file, the
// picker's keys, Enter during input-method composition, blanks, the slash commands, a failed
// send (server error) keeping text, files and quote, a cancelled upload, edit and delete with
// their dialogs, the server refusing edit, delete and attachment removal, a poll arriving
// live, pasted text and dropped files, the file dialog, drafts across reopening and a
// restart, and every control named and reachable from the keyboard.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "providers/draft_providers.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/composer/chat_composer_pane.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/mention_picker.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/composer/message_composer_controller.h"
#include "screens/chat/composer/quote_preview.h"
#include "screens/chat/composer/shortcuts_dialog.h"
#include "screens/chat/dialogs/edit_message_dialog.h"
#include "screens/chat/dialogs/poll_dialog.h"
#include "services/drafts/draft_storage.h"
#include "signed_in_session.h"
#include "typing.h"
#include "wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Tenant segment that path() puts into every API path, so every request of the suite goes to this
// one tenant.
const QString tenant = QStringLiteral("velmio");
// Upper limit for each wait in the suite: a condition not met within 15 seconds counts as a failed
// check, not a hang.
constexpr auto bound = 15s;

// Builds a multipart/form-data body by hand with two parts, the text field "body" and one
// attachment part "attachments[]" holding a small text file. Each part opens with "--" plus the
// boundary and CRLF, and the body ends with the boundary followed by "--". The boundary must equal
// the one given in the Content-Type header, as bobPostsWithFile passes it.
QByteArray multipartWithFile(const QByteArray& boundary, const QString& body) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"body\"\r\n\r\n" +
           body.toUtf8() + "\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"attachments[]\"; filename=\"bob.txt\"\r\n"
           "Content-Type: text/plain\r\n\r\nfrom bob\r\n--" +
           boundary + "--\r\n";
}

// Drafts kept in a file of the test's own.
std::function<void(ProviderContainer&)> draftsIn(const QString& file) {
    // The returned function swaps the draft storage provider for one over the given file. Because
    // a later DraftStorage over the same path reads what this one wrote, the restart check in
    // draftSurvivesReopenAndRestart can work.
    return [file](ProviderContainer& container) {
        // The file path is captured by value, since the factory runs only when the container first
        // builds the storage, long after draftsIn has returned.
        container.overrideWith(draftStorageProvider, [file](ProviderContainer&) {
            return std::make_unique<DraftStorage>(file);
        });
    };
}

} // namespace

// Each slot opens its own ChatScreen on one shared signed-in session. Messages, rooms and drafts
// left at the server or in the drafts file therefore carry over into later slots, which is why
// several slots clear their field and attachments before they end.
class TestComposer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir on purpose: members are initialised in declaration order, so the
    // temporary directory exists when draftsFile() builds the path here. Realtime is on so that
    // live events arrive, which the duplicate check and the poll test rely on.
    test::SignedInSession m_session{{.realtime = true, .overrides = draftsIn(draftsFile())}};
    test::DevServerFixture& m_server = m_session.server();
    QString m_aliceToken;
    // Bob's token, used to post through the server directly as a second member.
    QString m_bobToken;
    // User and room ids are zero until initTestCase fills them, and initTestCase fails unless they
    // come out positive.
    qint64 m_alice = 0;
    qint64 m_bob = 0;
    qint64 m_carol = 0;
    qint64 m_general = 0;

    ProviderContainer& container() { return m_session.container(); }

    QString draftsFile() const { return m_dir.filePath(QStringLiteral("drafts.ini")); }

    // Prefixes an API path with the tenant: path("/rooms") gives "/api/mobile/velmio/rooms".
    QString path(const QString& rest) const {
        return QStringLiteral("/api/mobile/%1%2").arg(tenant, rest);
    }

    // Returns a shown screen only once the model has stopped loading, is live, has the room detail
    // and the composer has loaded its draft. On timeout it returns nullptr, so each caller's
    // QVERIFY(screen) fails instead of working on a half-loaded screen.
    std::unique_ptr<ChatScreen> open(qint64 roomId) {
        // The unique_ptr owns the screen, so leaving a scope closes and destroys it, which the
        // draft test relies on.
        auto screen = std::make_unique<ChatScreen>(container(), nullptr, roomId, std::nullopt);
        screen->resize(900, 700);
        // Shown, so that the visibility checks on the picker, the quote preview and the dialogs
        // can pass.
        screen->show();
        if (!test::waitUntil(
                [&] {
                    return !screen->model()->isLoading() && screen->model()->isLive() &&
                           screen->model()->detail() && composerOf(*screen)->isDraftLoaded();
                },
                bound))
            return nullptr;
        return screen;
    }

    static MessageComposer* composerOf(const ChatScreen& screen) {
        return screen.composerPane()->composer();
    }

    // Linear search by id. It returns a pointer into the model's own list, so callers read it at
    // once; refusalsShowTheirPrefix copies the message before the model can change.
    static const ChatMessage* find(const ChatRoomModel& model, qint64 id) {
        for (const auto& m : model.messages()) {
            if (m.id == id)
                return &m;
        }
        return nullptr;
    }

    // The newest message of the model once one newer than `after` is there.
    static std::optional<ChatMessage> newestAfter(const ChatRoomModel& model, qint64 after) {
        // Relies on ids growing with each new message: it waits until the list is non-empty and
        // its last id exceeds `after`, then returns a copy of that last message.
        if (!test::waitUntil(
                [&] { return !model.messages().isEmpty() && model.messages().last().id > after; },
                bound))
            return std::nullopt;
        return model.messages().last();
    }

    // An empty room gives 0, so the first message with any positive id counts as newer.
    static qint64 newestId(const ChatRoomModel& model) {
        return model.messages().isEmpty() ? 0 : model.messages().last().id;
    }

    // An empty string when no toast is showing, so startsWith checks on it simply fail until a
    // toast appears.
    static QString toastText(QWidget* anchor) {
        Toast* toast = Toast::current(anchor);
        return toast ? toast->text() : QString();
    }

    // Polls, because the toast appears only after the asynchronous server reply.
    static bool toastStartsWith(QWidget* anchor, const QString& prefix) {
        return test::waitUntil([&] { return toastText(anchor).startsWith(prefix); }, bound);
    }

    // Counts how often the given request line, such as "POST " plus a messages path, appears in
    // the server's request log.
    int requests(const QString& what) { return int(m_server.log().count(what)); }

    // Writes into the test's temporary directory and returns the path, or an empty string if the
    // file cannot be opened. The QFile closes when it leaves scope, before the caller uses the
    // path.
    QString writeFile(const QString& name, const QByteArray& content) {
        const QString file = m_dir.filePath(name);
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return {};
        out.write(content);
        return file;
    }

    // Focus comes first so that the typed key events reach the field.
    static void type(ComposerTextEdit* field, const QString& text) {
        field->setFocus();
        test::typeText(field, text);
    }

    // Sends the main Return key. The keypad's Enter is sent separately where a test needs it.
    static void enter(QWidget* target, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key_Return, modifiers);
    }

    // Scans the children of root on each poll and keeps the last visible match, so only dialogs
    // parented under root are found. It returns nullptr on timeout, and the result of waitUntil is
    // ignored because callers check for null.
    template <typename Dialog> static Dialog* waitForDialog(QWidget& root) {
        Dialog* found = nullptr;
        test::waitUntil(
            [&] {
                for (auto* dialog : root.findChildren<Dialog*>()) {
                    if (dialog->isVisible())
                        found = dialog;
                }
                return found != nullptr;
            },
            bound);
        return found;
    }

    // Posts as Bob with one attached file, bypassing the client. toInteger() yields 0 when the
    // reply has no message id, which the caller's check for id > 0 catches.
    qint64 bobPostsWithFile(qint64 roomId, const QString& body) {
        const QByteArray boundary = "velmioTestBoundary";
        const auto reply = m_server.requestRaw(
            "POST", path(QStringLiteral("/rooms/%1/messages").arg(roomId)), m_bobToken,
            multipartWithFile(boundary, body), "multipart/form-data; boundary=" + boundary);
        return reply.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
    }

private Q_SLOTS:
    // The session must start before anything else. The other members are then signed in only to
    // learn their ids, and the shared room is looked up by its display name.
    void initTestCase() {
        QVERIFY2(m_session.start(), qPrintable(m_session.errorText()));
        m_alice = m_session.selfId();
        // Alice signs in again for a token of her own, separate from the session's.
        m_aliceToken = m_server.signIn(QStringLiteral("alice@velmio.test"));
        m_bobToken = m_server.signIn(QStringLiteral("bob@velmio.test"));
        m_bob = m_session.userIdOf(m_bobToken);
        m_carol = m_session.userIdOf(m_server.signIn(QStringLiteral("carol@velmio.test")));
        m_general = m_session.roomNamed(QStringLiteral("全体"));
        QVERIFY(m_general > 0 && m_bob > 0 && m_carol > 0);
        // Every slot assumes the shared room is already live, so this waits once for all of them.
        QVERIFY(m_session.waitUntilLive(m_general, bound));
    }

    void cleanupTestCase() { m_session.stop(); }

    // Two members share a given name; the one with the family name is chosen with the arrow
    // keys and goes out as its own id, with a file beside the text.
    void sendsAMentionWithAFile() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        // Both candidates share the given name, with Carol first and Bob second, so row 1 is the
        // one with the family name.
        composer->setMentionCandidates({{m_carol, QStringLiteral("ボブ"), std::nullopt},
                                        {m_bob, QStringLiteral("ボブ 佐藤"), std::nullopt}});
        ComposerTextEdit* field = composer->field();
        type(field, QStringLiteral("@ボブ"));
        QVERIFY(composer->isMentionOpen());
        QVERIFY(composer->mentionPicker()->isVisible());
        QCOMPARE(composer->filteredMentions().size(), 2); // no everyone row for this query
        // Down moves the highlight from row 0 to row 1.
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(composer->mentionIndex(), 1);
        // While the picker is open, Enter picks the highlighted row instead of sending, inserting
        // its name followed by a space.
        enter(field);
        QCOMPARE(field->toPlainText(), QStringLiteral("@ボブ 佐藤 "));
        QVERIFY(!composer->isMentionOpen());
        type(field, QStringLiteral("見てください"));
        const QString file = writeFile(QStringLiteral("報告.txt"), "report");
        composer->controller().addAttachment(file);

        const qint64 before = newestId(*screen->model());
        enter(field);
        const auto sent = newestAfter(*screen->model(), before);
        QVERIFY(sent);
        // The body replaces the picked name with "@u" and the id. With Bob's id 2, for example,
        // the field text "@ボブ 佐藤 見てください" goes out as "@u2 見てください", so the two members who share a
        // name stay apart.
        QCOMPARE(sent->body.value_or(QString()), QStringLiteral("@u%1 見てください").arg(m_bob));
        QCOMPARE(sent->mentions, QList<qint64>{m_bob});
        QCOMPARE(sent->attachments.size(), 1);
        QCOMPARE(sent->attachments.first().originalName, QStringLiteral("報告.txt"));
        // The sending flag clears asynchronously, and only after that are the field and the
        // attachment list expected to be empty.
        QVERIFY(test::waitUntil([&] { return !composer->isSending(); }, bound));
        QVERIFY(field->toPlainText().isEmpty());
        QVERIFY(composer->controller().attachments().isEmpty());
        // Exactly one entry although the live event of the same message arrived too.
        QTest::qWait(300);
        // Counts every entry carrying the sent id; the 300 ms wait above gives the live event time
        // to arrive.
        int copies = 0;
        for (const auto& m : screen->model()->messages())
            copies += m.id == sent->id ? 1 : 0;
        QCOMPARE(copies, 1);
    }

    // The picker from the keyboard: everyone first, Up from the first row to the last,
    // Escape closing it with the text kept, Shift+Enter a line break, a mid-word "@" nothing.
    void pickerKeys() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        ComposerTextEdit* field = composer->field();
        type(field, QStringLiteral("@"));
        const auto rows = composer->filteredMentions();
        // With a bare "@" the list is expected to hold more than two rows and at most eight.
        QVERIFY(rows.size() > 2 && rows.size() <= 8);
        QVERIFY(rows.first().isEveryone());
        // Up from row 0 wraps round to the last row.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(composer->mentionIndex(), int(rows.size()) - 1);
        // Escape only closes the picker: the typed "@" stays in the field.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!composer->isMentionOpen());
        QCOMPARE(field->toPlainText(), QStringLiteral("@"));
        // Shift+Enter inserts a line break and does not send.
        enter(field, Qt::ShiftModifier);
        // This "@" follows a letter, so the picker stays closed.
        type(field, QStringLiteral("mail@x"));
        QVERIFY(!composer->isMentionOpen());
        QCOMPARE(field->toPlainText(), QStringLiteral("@\nmail@x"));
        QVERIFY(!composer->isSending());
        // The everyone row inserts "@channel " and keeps the text after the caret.
        field->setPlainText(QStringLiteral("hi @ there"));
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(4);
        field->setTextCursor(cursor);
        QVERIFY(composer->isMentionOpen());
        // Row 0 is the everyone row, picked with Enter.
        enter(field);
        // "@channel " takes the place of "@", and the existing " there" follows it, giving two
        // spaces.
        QCOMPARE(field->toPlainText(), QStringLiteral("hi @channel  there"));
        // "hi " (3 characters) plus "@channel " (9 characters) puts the caret at 12.
        QCOMPARE(field->textCursor().position(), 12);
        field->clear();
    }

    // Enter while an input method composes commits nothing and sends nothing; after the
    // commit Enter sends the committed text.
    void enterDuringCompositionNeverSends() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        ComposerTextEdit* field = composer->field();
        field->setFocus();
        // The number of message POSTs so far, compared again after the commit to prove that
        // nothing was sent.
        const int posts = requests(QStringLiteral("POST ") +
                                   path(QStringLiteral("/rooms/%1/messages").arg(m_general)));
        // A preedit event with no attributes starts a composition without committing any text.
        QInputMethodEvent preedit(QStringLiteral("にほんご"), {});
        QApplication::sendEvent(field, &preedit);
        QVERIFY(field->isComposing());
        enter(field);
        QTest::keyClick(field, Qt::Key_Enter); // the keypad's Enter too
        QVERIFY(!composer->isSending());
        QVERIFY(field->isComposing());
        QVERIFY(field->toPlainText().isEmpty()); // no line break slipped in
        // A commit event with an empty preedit string ends the composition and inserts the commit
        // string.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("日本語"));
        QApplication::sendEvent(field, &commit);
        QVERIFY(!field->isComposing());
        QCOMPARE(field->toPlainText(), QStringLiteral("日本語"));
        QCOMPARE(requests(QStringLiteral("POST ") +
                          path(QStringLiteral("/rooms/%1/messages").arg(m_general))),
                 posts);
        const qint64 before = newestId(*screen->model());
        enter(field);
        const auto sent = newestAfter(*screen->model(), before);
        QVERIFY(sent);
        QCOMPARE(sent->body.value_or(QString()), QStringLiteral("日本語"));
    }

    void blanksOnlyStayUnsent() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        // Three spaces and nothing else.
        type(composer->field(), QStringLiteral("   "));
        enter(composer->field());
        QVERIFY(!composer->isSending());
        // Gives any asynchronous send time to start. The text is then expected unchanged, not
        // trimmed or cleared.
        QTest::qWait(200);
        QCOMPARE(composer->field()->toPlainText(), QStringLiteral("   "));
        // Cleared so that later slots reopening this room do not find the blanks again.
        composer->field()->clear();
    }

    // Commands that post, trimmed; a /dnd without argument only explains and clears.
    void slashCommandsThatPost() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        // The shrug goes out with its backslash and underscores escaped. "/ME" matches in upper
        // case and posts the sender's name with the argument between underscores. An unknown
        // command is posted as plain text, trimmed at both ends but with its inner double space
        // kept.
        const struct {
            QString typed;
            QString posted;
        } cases[] = {
            {QStringLiteral("/shrug"), QStringLiteral("¯\\\\\\_(ツ)\\_/¯")},
            {QStringLiteral("/ME 手を振る"), QStringLiteral("_青木 アリス 手を振る_")},
            {QStringLiteral("  /unknown 引数  あり "), QStringLiteral("/unknown 引数  あり")},
        };
        for (const auto& c : cases) {
            const qint64 before = newestId(*screen->model());
            composer->field()->setPlainText(c.typed);
            enter(composer->field());
            const auto sent = newestAfter(*screen->model(), before);
            QVERIFY2(sent, qPrintable(c.typed));
            QCOMPARE(sent->body.value_or(QString()), c.posted);
            // Each case waits for its send to finish before the next text is set.
            QVERIFY(test::waitUntil([&] { return !composer->isSending(); }, bound));
        }

        // A bare /dnd with an attachment pending: the usage toast shows, and both the text and the
        // attachment list are cleared.
        composer->field()->setPlainText(QStringLiteral("/dnd"));
        composer->controller().addAttachment(writeFile(QStringLiteral("dropped.txt"), "x"));
        enter(composer->field());
        QVERIFY(toastStartsWith(
            screen.get(), QStringLiteral("使い方: /dnd 60  ( = 60 分 ) 、 /dnd off で 解除")));
        QVERIFY(composer->field()->toPlainText().isEmpty());
        QVERIFY(composer->controller().attachments().isEmpty());
    }

    // "/dnd 30" and "/dnd OFF" switch at the server and refresh the signed-in user; a length
    // the server refuses (over a week) says the switch failed.
    void dndAndShortcuts() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        composer->field()->setPlainText(QStringLiteral("/dnd 30"));
        enter(composer->field());
        QVERIFY(composer->field()->toPlainText().isEmpty());
        QVERIFY(toastStartsWith(screen.get(), QStringLiteral("30 分 おやすみモード ON")));
        composer->field()->setPlainText(QStringLiteral("/dnd OFF"));
        enter(composer->field());
        QVERIFY(toastStartsWith(screen.get(), QStringLiteral("おやすみモード OFF")));
        // 99999 minutes is well over a week (10080 minutes), so the server refuses it. The field
        // is cleared even so.
        composer->field()->setPlainText(QStringLiteral("/dnd 99999"));
        enter(composer->field());
        QVERIFY(composer->field()->toPlainText().isEmpty());
        QVERIFY(toastStartsWith(screen.get(), QStringLiteral("DND 切替失敗: ")));

        composer->field()->setPlainText(QStringLiteral("/shortcuts"));
        enter(composer->field());
        auto* dialog = waitForDialog<ShortcutsDialog>(*screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("キーボードショートカット"));
        // lines() is static, so the count is checked without the dialog instance.
        QCOMPARE(ShortcutsDialog::lines().size(), 8);
        QTest::keyClick(dialog, Qt::Key_Return); // "閉じる" is the default button
        QVERIFY(test::waitUntil([&] { return !dialog || !dialog->isVisible(); }, bound));
    }

    // The server failing the upload (500): the notice, and text, files and quote all kept;
    // once the server works again the same send goes out with its quote.
    void failedSendKeepsTextFilesAndQuote() {
        auto screen = open(m_general);
        QVERIFY(screen);
        ChatComposerPane* pane = screen->composerPane();
        MessageComposer* composer = pane->composer();
        // Bob posts a two-line message through the server, which then reaches the screen by its
        // live event.
        const auto bobs = m_server.request(
            "POST", path(QStringLiteral("/rooms/%1/messages").arg(m_general)), m_bobToken,
            {{QStringLiteral("body"), QStringLiteral("引用される\n二行")}});
        const qint64 quotedId =
            bobs.json()[QStringLiteral("message")][QStringLiteral("id")].toInteger();
        QVERIFY(test::waitUntil([&] { return find(*screen->model(), quotedId); }, bound));
        Q_EMIT screen->quoteRequested(quotedId);
        QVERIFY(pane->quotePreview()->isVisible());
        // The preview puts the sender before the body and shows the line break as a space.
        QCOMPARE(pane->quotePreview()->line(), QStringLiteral("佐藤 ボブ: 引用される 二行"));

        // The server keeps files under <data>/attachments: a plain file there breaks storing.
        const QString storage = m_server.dataDir() + QStringLiteral("/attachments");
        const QString aside = storage + QStringLiteral(".aside");
        // The real directory is moved aside and an empty file is copied to its path.
        QDir().rename(storage, aside);
        writeFile(QStringLiteral("unused"), {});
        QFile::copy(m_dir.filePath(QStringLiteral("unused")), storage);
        // Puts the directory back if a check fails and returns early. The happy path dismisses it
        // and restores by hand before the retry.
        auto restore = qScopeGuard([&] {
            QFile::remove(storage);
            QDir().rename(aside, storage);
        });

        const QString file = writeFile(QStringLiteral("図.txt"), "figure");
        composer->controller().addAttachment(file);
        type(composer->field(), QStringLiteral("引用つき"));
        // Counted so that the failed send is shown to add no entry to the model.
        const int count = int(screen->model()->messages().size());
        enter(composer->field());
        QVERIFY(toastStartsWith(screen.get(), QStringLiteral("送信に失敗: ")));
        QVERIFY(toastText(screen.get()).contains(QStringLiteral("500")));
        QVERIFY(test::waitUntil([&] { return !composer->isSending(); }, bound));
        QCOMPARE(composer->field()->toPlainText(), QStringLiteral("引用つき"));
        // Exactly the one file is still pending, with nothing duplicated or dropped.
        QCOMPARE(composer->controller().attachments(), QStringList{file});
        QVERIFY(pane->quoted());
        QCOMPARE(int(screen->model()->messages().size()), count);

        restore.dismiss();
        QFile::remove(storage);
        QDir().rename(aside, storage);
        const qint64 before = newestId(*screen->model());
        // The kept text, file and quote are sent again unchanged by pressing Enter once more.
        enter(composer->field());
        const auto sent = newestAfter(*screen->model(), before);
        QVERIFY(sent);
        QVERIFY(sent->quotedMessage);
        QCOMPARE(sent->quotedMessage->body, QStringLiteral("引用される\n二行"));
        // The quote is cleared only after the successful send.
        QVERIFY(test::waitUntil([&] { return !pane->quoted(); }, bound));
        QVERIFY(!pane->quotePreview()->isVisible());
    }

    // Cancelling the upload stops it quietly and keeps everything for another try.
    void cancelledUploadKeepsEverything() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        // 4 << 20 is 4194304 bytes (4 MiB), big enough that the upload is still running when
        // Cancel is clicked.
        const QString file = writeFile(QStringLiteral("big.bin"), QByteArray(4 << 20, 'x'));
        composer->controller().addAttachment(file);
        type(composer->field(), QStringLiteral("大きいファイル"));
        const int count = int(screen->model()->messages().size());
        enter(composer->field());
        // Checked right after Enter: the sending flag is already set by then.
        QVERIFY(composer->isSending());
        auto* cancel = composer->findChild<QPushButton*>(QStringLiteral("composerCancelUpload"));
        QVERIFY(cancel && cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !composer->isSending(); }, bound));
        // A cancel must not produce the failure toast that a server error does.
        QVERIFY(!toastText(screen.get()).startsWith(QStringLiteral("送信に失敗: ")));
        QCOMPARE(composer->field()->toPlainText(), QStringLiteral("大きいファイル"));
        QCOMPARE(composer->controller().attachments(), QStringList{file});
        // Waits for any late arrival before confirming that the message count did not change.
        QTest::qWait(300);
        QCOMPARE(int(screen->model()->messages().size()), count);
        composer->field()->clear();
        composer->controller().clear();
    }

    void editAndDeleteOwnMessage() {
        auto screen = open(m_general);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        const qint64 before = newestId(model);
        composerOf(*screen)->field()->setPlainText(QStringLiteral("直す前"));
        enter(composerOf(*screen)->field());
        const auto mine = newestAfter(model, before);
        QVERIFY(mine);
        const qint64 id = mine->id;
        // The request line counted to prove that blank edits never reach the server.
        const QString patch =
            QStringLiteral("PATCH ") + path(QStringLiteral("/messages/%1").arg(id));

        // Blanks only: nothing is sent.
        Q_EMIT screen->editRequested(id);
        auto* dialog = waitForDialog<EditMessageDialog>(*screen);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("メッセージを編集"));
        QCOMPARE(dialog->field()->toPlainText(), QStringLiteral("直す前"));
        QCOMPARE(dialog->focusWidget(), dialog->field());
        dialog->field()->setPlainText(QStringLiteral("   "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("editMessageSave")),
                          Qt::LeftButton);
        QTest::qWait(200);
        // Saving blanks sent no PATCH at all.
        QCOMPARE(requests(patch), 0);

        Q_EMIT screen->editRequested(id);
        dialog = waitForDialog<EditMessageDialog>(*screen);
        QVERIFY(dialog);
        // Leading and trailing spaces are trimmed before saving, and the message is expected to
        // come back marked as edited.
        dialog->field()->setPlainText(QStringLiteral("  直した後 "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("editMessageSave")),
                          Qt::LeftButton);
        QVERIFY(test::waitUntil(
            [&] {
                const auto* m = find(model, id);
                return m && m->body == QStringLiteral("直した後") && m->isEdited();
            },
            bound));

        Q_EMIT screen->deleteRequested(id);
        auto* confirm = waitForDialog<ConfirmDialog>(*screen);
        QVERIFY(confirm);
        QCOMPARE(confirm->text(), QStringLiteral("このメッセージを削除しますか？"));
        // Rejecting the confirmation keeps the message.
        confirm->reject();
        QTest::qWait(200);
        QVERIFY(find(model, id));
        Q_EMIT screen->deleteRequested(id);
        confirm = waitForDialog<ConfirmDialog>(*screen);
        QVERIFY(confirm);
        // confirmButton() is cast so that QTest can click it.
        QTest::mouseClick(static_cast<QPushButton*>(confirm->confirmButton()), Qt::LeftButton);
        QVERIFY(test::waitUntil([&] { return !find(model, id); }, bound));
    }

    // Bob's message: the server refuses alice's edit, deletion and attachment removal (403);
    // each says so with its prefix and the message stays as it was.
    void refusalsShowTheirPrefix() {
        // Bob's group, where alice is a plain member and may manage nothing.
        const qint64 room = m_server
                                .request("POST", path(QStringLiteral("/rooms")), m_bobToken,
                                         {{QStringLiteral("name"), QStringLiteral("ボブの部屋")},
                                          {QStringLiteral("member_user_ids"), QJsonArray{m_alice}}})
                                .json()[QStringLiteral("room")][QStringLiteral("id")]
                                .toInteger();
        // The room id comes from "room.id" in the reply and is 0 if that key is missing.
        QVERIFY(room > 0);
        const qint64 id = bobPostsWithFile(room, QStringLiteral("ボブの添付"));
        QVERIFY(id > 0);
        auto screen = open(room);
        QVERIFY(screen);
        ChatRoomModel& model = *screen->model();
        QVERIFY(find(model, id));
        // Copied, since the pointer from find() may not survive later changes to the model.
        const ChatMessage original = *find(model, id);
        QCOMPARE(original.attachments.size(), 1);

        const struct {
            const char* name;
            std::function<void()> act;
            QString prefix;
        } cases[] = {
            {"edit",
             [&] {
                 Q_EMIT screen->editRequested(id);
                 auto* dialog = waitForDialog<EditMessageDialog>(*screen);
                 QVERIFY(dialog);
                 dialog->field()->setPlainText(QStringLiteral("乗っ取り"));
                 // Accepted directly rather than through the Save button.
                 dialog->accept();
             },
             QStringLiteral("編集失敗: ")},
            {"delete",
             [&] {
                 Q_EMIT screen->deleteRequested(id);
                 auto* confirm = waitForDialog<ConfirmDialog>(*screen);
                 QVERIFY(confirm);
                 QTest::mouseClick(static_cast<QPushButton*>(confirm->confirmButton()),
                                   Qt::LeftButton);
             },
             QStringLiteral("削除に失敗: ")},
            {"attachment",
             [&] { Q_EMIT screen->deleteAttachmentRequested(id, original.attachments.first().id); },
             QStringLiteral("添付削除失敗: ")},
        };
        // Each refusal is checked in turn: the toast carries its own prefix and the 403 status,
        // and the message keeps its body and its one attachment.
        for (const auto& c : cases) {
            c.act();
            QVERIFY2(toastStartsWith(screen.get(), c.prefix), c.name);
            QVERIFY2(toastText(screen.get()).contains(QStringLiteral("403")),
                     qPrintable(toastText(screen.get())));
            const auto* now = find(model, id);
            QVERIFY2(now, c.name);
            QCOMPARE(now->body, original.body);
            QCOMPARE(now->attachments.size(), 1);
        }
    }

    // "アンケート": the dialog's draft is posted and the poll comes in by its live event.
    void pollFromTheComposer() {
        auto screen = open(m_general);
        QVERIFY(screen);
        // Found by object name. The click opens the poll dialog as a child of the screen.
        auto* button = composerOf(*screen)->findChild<QPushButton*>(QStringLiteral("composerPoll"));
        QTest::mouseClick(button, Qt::LeftButton);
        auto* dialog = waitForDialog<PollDialog>(*screen);
        QVERIFY(dialog);
        dialog->questionField()->setText(QStringLiteral("金曜の昼は?"));
        // The dialog is expected to offer at least two option fields from the start.
        dialog->optionFields().at(0)->setText(QStringLiteral("カレー"));
        dialog->optionFields().at(1)->setText(QStringLiteral("そば"));
        // Multiple choice is turned on so that the flag can be checked on the received poll.
        dialog->multipleSwitch()->setChecked(true);
        QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
        // Matched on the newest message, which must be a poll with this question.
        QVERIFY(test::waitUntil(
            [&] {
                const auto& messages = screen->model()->messages();
                return !messages.isEmpty() && messages.last().poll &&
                       messages.last().poll->question == QStringLiteral("金曜の昼は?");
            },
            bound));
        QVERIFY(screen->model()->messages().last().poll->multiple);
    }

    // Pasted text is text; dropped files are appended in order, with the highlight only
    // while they hover; the file dialog appends its choice, cancelling adds nothing.
    void filesFromClipboardDropAndDialog() {
        auto screen = open(m_general);
        QVERIFY(screen);
        MessageComposer* composer = composerOf(*screen);
        composer->field()->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("貼り付け"));
        // Ctrl+V with text on the clipboard inserts the text and adds no attachment.
        QTest::keyClick(composer->field(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(composer->field()->toPlainText(), QStringLiteral("貼り付け"));
        QVERIFY(composer->controller().attachments().isEmpty());
        composer->field()->clear();

        const QString a = writeFile(QStringLiteral("a.txt"), "a");
        const QString b = writeFile(QStringLiteral("b.txt"), "b");
        QMimeData data;
        // The web URL between the two local files is expected to be skipped, leaving only a and b.
        data.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://example.com/x")),
                      QUrl::fromLocalFile(b)});
        const QPoint at(composer->width() / 2, 4);
        // Entering the drag turns on the dragging highlight.
        QDragEnterEvent enterEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(composer, &enterEvent);
        QVERIFY(composer->isDragging());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The drop ends the highlight and appends the local files in the order they were given.
        QApplication::sendEvent(composer, &drop);
        QVERIFY(!composer->isDragging());
        QCOMPARE(composer->controller().attachments(), (QStringList{a, b}));

        auto* attach = composer->findChild<QPushButton*>(QStringLiteral("composerAttach"));
        QTest::mouseClick(attach, Qt::LeftButton);
        auto* dialog = waitForDialog<QFileDialog>(*screen);
        QVERIFY(dialog);
        // Cancelling the file dialog leaves the two dropped files as they were.
        dialog->reject();
        QCOMPARE(composer->controller().attachments().size(), 2);
        QTest::mouseClick(attach, Qt::LeftButton);
        // The second dialog is waited for afresh, since the first one was rejected.
        QVERIFY(test::waitUntil([&] { return waitForDialog<QFileDialog>(*screen); }, bound));
        dialog = waitForDialog<QFileDialog>(*screen);
        // The selection is appended after the existing files, duplicates included: {a, b} plus {b,
        // a} gives {a, b, b, a}.
        Q_EMIT dialog->filesSelected({b, a});
        QCOMPARE(composer->controller().attachments(), (QStringList{a, b, b, a}));
        composer->controller().clear();
    }

    // A draft outlives the room's screen (flushed at once on close) and the program (a new
    // store over the same file), and comes back with the caret at its end.
    void draftSurvivesReopenAndRestart() {
        // A mention, a line break and a trailing space, so that the round trip must keep the text
        // exactly.
        const QString draft = QStringLiteral("書きかけ @ボブ\n二行目 ");
        {
            auto screen = open(m_general);
            QVERIFY(screen);
            composerOf(*screen)->field()->insertPlainText(draft);
        } // closed within the debounce: the flush on close writes it
        {
            auto screen = open(m_general);
            QVERIFY(screen);
            ComposerTextEdit* field = composerOf(*screen)->field();
            QCOMPARE(field->toPlainText(), draft);
            // The caret lands at the end, which is the draft's length.
            QCOMPARE(field->textCursor().position(), int(draft.size()));
        }
        // A second store over the same file, standing in for the next run of the program, reads
        // the draft back.
        DraftStorage nextRun(draftsFile());
        QCOMPARE(test::await(nextRun.load(m_general)), draft);

        // A sent message clears the room's draft.
        auto screen = open(m_general);
        QVERIFY(screen);
        const qint64 before = newestId(*screen->model());
        // Enter sends the draft that was restored into the field.
        enter(composerOf(*screen)->field());
        QVERIFY(newestAfter(*screen->model(), before));
        // The removal is written asynchronously, so this polls with a fresh store until it reads
        // an empty draft.
        QVERIFY(test::waitUntil(
            [&] { return test::await(DraftStorage(draftsFile()).load(m_general)).isEmpty(); },
            bound));
    }

    // Every button of the composer and its dialogs has a name, and the composer's controls
    // are reached with Tab from the text field.
    void controlsAreNamedAndReachable() {
        auto screen = open(m_general);
        QVERIFY(screen);
        ChatComposerPane* pane = screen->composerPane();
        // Quoting the newest message and adding a file make the pane show the controls that come
        // with a quote and with an attachment.
        Q_EMIT screen->quoteRequested(screen->model()->messages().last().id);
        pane->composer()->controller().addAttachment(writeFile(QStringLiteral("c.txt"), "c"));
        // Both dialogs are built on the stack and never shown; only their buttons are inspected.
        PollDialog poll(screen.get());
        EditMessageDialog edit(QStringLiteral("x"), screen.get());
        for (QWidget* root : {static_cast<QWidget*>(pane), static_cast<QWidget*>(&poll),
                              static_cast<QWidget*>(&edit)}) {
            for (auto* button : root->findChildren<QAbstractButton*>()) {
                // The accessible name counts first and the visible text second. A bare "×" does
                // not count as a name.
                const QString name =
                    button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
                QVERIFY2(!name.isEmpty() && name != QStringLiteral("×"),
                         qPrintable(button->objectName()));
            }
        }
        QCOMPARE(pane->composer()->mentionPicker()->accessibleName(),
                 QStringLiteral("メンション候補"));
        // Tab goes on from the field through the composer's buttons.
        QStringList reached;
        QWidget* focus = pane->composer()->field();
        focus->setFocus();
        // Walks forward over eight tab stops from the field, skipping hidden widgets and those
        // that take no Tab focus, and collects their accessible names.
        for (int i = 0; i < 8; ++i) {
            focus = focus->nextInFocusChain();
            while (focus && !(focus->isVisible() && focus->focusPolicy() & Qt::TabFocus))
                focus = focus->nextInFocusChain();
            if (focus && !focus->accessibleName().isEmpty())
                reached << focus->accessibleName();
        }
        // The attach, poll and send buttons must be among the controls reached.
        for (const auto& name :
             {QStringLiteral("添付"), QStringLiteral("アンケート"), QStringLiteral("送信")})
            QVERIFY2(reached.contains(name), qPrintable(reached.join(u',')));
        pane->composer()->controller().clear();
    }
};

// Builds the application, runs the slots in declaration order, and needs the moc include below
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestComposer)
#include "test_composer.moc"
