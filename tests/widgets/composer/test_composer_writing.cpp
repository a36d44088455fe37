// Writing in the composer without a server: the send key of the user's choice (Enter or
// Ctrl+Enter) with the input-method rule in both, the hint and the shortcut help that name it,
// and the choice kept across runs; pasting through the clipboard (a picture becomes a PNG
// attachment with its thumbnail, copied files attach, text stays text); the controls' icons,
// the send button's progress during every send, members' pictures in the mention picker, and
// the emoji shortcode picker driven from the keyboard.
#include "config/app_config.h"
#include "container/provider_container.h"
#include "providers/draft_providers.h"
#include "providers/preference_providers.h"
#include "screens/chat/composer/attachment_chips.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/mention_picker.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/composer/message_composer_controller.h"
#include "screens/chat/composer/shortcode_completion.h"
#include "screens/chat/composer/shortcode_picker.h"
#include "screens/chat/composer/shortcuts_dialog.h"
#include "screens/notification_settings/desktop_settings_section.h"
#include "screens/shortcuts/shortcut_help_dialog.h"
#include "scripted_http_server.h"
#include "services/drafts/draft_storage.h"
#include "services/media/image_loader.h"
#include "services/preferences/send_key_setting.h"
#include "wait.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QCoroSignal>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(velmio::SendKey)

// Holds a send open until the test lets it finish.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

namespace {

QImage imageOf(const QIcon& icon) {
    return icon.pixmap(QSize(16, 16)).toImage();
}

} // namespace

class TestComposerWriting : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Rebuilt by init() for every test and reset in cleanup() after the composer, which is
    // constructed from it and reads its providers through it.
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MessageComposer> m_composer;
    // The texts the fake send callback received, in order; tests check it to tell whether a key
    // sent or only edited the field.
    QStringList m_sent;
    Gate m_gate;
    // When true, the send callback waits for m_gate.opened() before it records anything, so a send
    // stays in progress for as long as the test needs.
    bool m_holdSends = false;

    // Points to preferences.ini in the run's temporary directory; init() deletes it, so every test
    // starts with no stored send key and therefore the Enter choice.
    QString preferencesFile() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }
    // The container's setting, which init() points at preferencesFile(); changing it here changes
    // the choice the open composer follows.
    SendKeySetting& sendKey() { return m_container->read(sendKeySettingProvider); }

private Q_SLOTS:
    // Test mode moves QStandardPaths to test locations, so the default-constructed SendKeySetting
    // in choiceShowsAndIsKept writes there rather than into the user's own store.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before every test function and every data row. The files are removed before the
    // container is built, so the draft and setting providers start from nothing.
    void init() {
        QFile::remove(preferencesFile());
        QFile::remove(m_dir.filePath(QStringLiteral("drafts.ini")));
        m_sent.clear();
        m_holdSends = false;
        m_container = std::make_unique<ProviderContainer>(AppConfig{});
        const QString drafts = m_dir.filePath(QStringLiteral("drafts.ini"));
        // Draft storage is pointed into the temporary directory, so init() can delete the drafts
        // left by the previous test.
        m_container->overrideWith(draftStorageProvider, [drafts](ProviderContainer&) {
            return std::make_unique<DraftStorage>(drafts);
        });
        const QString preferences = preferencesFile();
        m_container->overrideWith(sendKeySettingProvider, [preferences](ProviderContainer&) {
            return std::make_unique<SendKeySetting>(preferences);
        });
        // The send callback records the text and reports success; it ignores the attachment list.
        m_composer = std::make_unique<MessageComposer>(
            *m_container, 1, [this](QString text, QStringList) -> QCoro::Task<bool> {
                // qCoro turns the Gate signal into an awaitable, and the coroutine suspends here
                // until the test emits opened(), which keeps the composer in its sending state.
                if (m_holdSends)
                    co_await qCoro(&m_gate, &Gate::opened);
                m_sent << text;
                co_return true;
            });
        // Waits up to 5 seconds for the draft to load, failing the test otherwise, so no test
        // types into a composer that is not ready.
        QVERIFY(test::waitUntil([&] { return m_composer->isDraftLoaded(); }, 5s));
    }

    void cleanup() {
        // The composer goes first because it was built from the container and reads it.
        m_composer.reset();
        m_container.reset();
    }

    // Puts fresh mime data on the system clipboard and sends Ctrl+V to the field, so the
    // composer's own paste handling decides between attaching and inserting text; fill chooses the
    // formats.
    void paste(const std::function<void(QMimeData&)>& fill) {
        auto* data = new QMimeData; // the clipboard owns it
        fill(*data);
        QApplication::clipboard()->setMimeData(data);
        m_composer->field()->setFocus();
        QTest::keyClick(m_composer->field(), Qt::Key_V, Qt::ControlModifier);
    }

    // A screenshot on the clipboard becomes a PNG named after the time of the paste, shown
    // small in the strip; the field stays empty.
    void pastedPictureAttaches() {
        // The 320×200 picture is larger than the thumbnail, so the checks below show that the file
        // keeps its full size while the strip scales it down.
        QImage screenshot(320, 200, QImage::Format_RGB32);
        screenshot.fill(Qt::darkCyan);
        m_composer->resize(600, 300);
        // The composer has to be shown, because a child of a hidden widget never reports
        // isVisible().
        m_composer->show();
        paste([&](QMimeData& data) { data.setImageData(screenshot); });
        MessageComposerController& controller = m_composer->controller();
        // The PNG is written asynchronously, so the test polls for up to 5 seconds until one
        // attachment appears.
        QVERIFY(test::waitUntil([&] { return controller.attachments().size() == 1; }, 5s));
        const QString file = controller.attachments().first();
        // The file name must be the fixed prefix, a date, a time with hyphens instead of colons,
        // and ".png"; for example, 14:05:09 becomes "14-05-09".
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^画像 \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}\\.png$"))
                     .match(QFileInfo(file).fileName())
                     .hasMatch(),
                 qPrintable(file));
        // The file's header is read back: it must really be PNG and keep the full 320×200 size,
        // not the thumbnail's.
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), screenshot.size());
        QVERIFY(m_composer->field()->toPlainText().isEmpty());
        AttachmentChips* chips = m_composer->attachmentChips();
        QVERIFY(chips->isVisible());
        QVERIFY(chips->hasThumbnail(file));
        auto* thumbnail = chips->findChild<QLabel*>(QStringLiteral("attachmentThumbnail"));
        QVERIFY(thumbnail && thumbnail->isVisible());
        // deviceIndependentSize divides by the pixmap's device pixel ratio, so the 32-pixel limit
        // also holds on high-DPI screens.
        QVERIFY(thumbnail->pixmap().deviceIndependentSize().width() <= 32);

        // A second paste within the same second gets a name of its own.
        paste([&](QMimeData& data) { data.setImageData(screenshot); });
        // Both pastes may fall within the same second and produce the same timestamp, so the
        // differing paths show that the composer keeps the names apart.
        QVERIFY(test::waitUntil([&] { return controller.attachments().size() == 2; }, 5s));
        QVERIFY(controller.attachments().at(0) != controller.attachments().at(1));
        // Clearing the controller drops the attachments, and the chip strip must drop their
        // thumbnails with them.
        controller.clear();
        QVERIFY(!chips->hasThumbnail(file));
    }

    // Each row gives the clipboard's URLs, its text and whether a picture is added, with the
    // expected number of attachments and the expected field text.
    void pasteKinds_data() {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("attached");
        QTest::addColumn<QString>("typed");
        const QUrl a = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("a.txt")));
        const QUrl b = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("b b.pdf")));
        const QUrl web(QStringLiteral("https://example.com/x"));
        // A file manager puts both URLs and their paths as text on the clipboard; the URLs win, so
        // both files attach (one name contains a space) and no text is typed.
        QTest::newRow("files copied in a file manager")
            << QList<QUrl>{a, b} << a.toLocalFile() + u'\n' + b.toLocalFile() << false << 2
            << QString();
        // Only the local URL attaches; the web URL is dropped, and with no text on the clipboard
        // nothing is typed.
        QTest::newRow("local files among web addresses")
            << QList<QUrl>{web, a} << QString() << false << 1 << QString();
        // A web URL on its own attaches nothing and pastes as its text.
        QTest::newRow("a web address is text")
            << QList<QUrl>{web} << web.toString() << false << 0 << web.toString();
        QTest::newRow("text is text") << QList<QUrl>{} << QStringLiteral("貼り付け") << false << 0
                                      << QStringLiteral("貼り付け");
        // When text comes with a picture, the text is pasted and the picture is not attached.
        QTest::newRow("a picture with text pastes the text")
            << QList<QUrl>{} << QStringLiteral("キャプション") << true << 0
            << QStringLiteral("キャプション");
    }

    void pasteKinds() {
        QFETCH(QList<QUrl>, urls);
        QFETCH(QString, text);
        QFETCH(bool, picture);
        QFETCH(int, attached);
        QFETCH(QString, typed);
        paste([&](QMimeData& data) {
            if (!urls.isEmpty())
                data.setUrls(urls);
            if (!text.isEmpty())
                data.setText(text);
            if (picture) {
                QImage image(8, 8, QImage::Format_RGB32);
                image.fill(Qt::red);
                data.setImageData(image);
            }
        });
        // A fixed wait rather than polling, because the rows that expect no attachment have
        // nothing to wait for.
        QTest::qWait(100); // a picture would be written meanwhile
        QCOMPARE(m_composer->controller().attachments().size(), attached);
        // Every attached path must map back to one of the pasted URLs, so a web URL never becomes
        // an attachment.
        for (const QString& file : m_composer->controller().attachments())
            QVERIFY(QUrl::fromLocalFile(file).isLocalFile() &&
                    urls.contains(QUrl::fromLocalFile(file)));
        QCOMPARE(m_composer->field()->toPlainText(), typed);
    }

    // The controls carry their icons in the theme's button styles; "送信" shows a progress
    // ring in place of its icon while any message goes out, files or not, and is disabled.
    void controlsAndSendProgress() {
        auto* attach = m_composer->findChild<QPushButton*>(QStringLiteral("composerAttach"));
        auto* poll = m_composer->findChild<QPushButton*>(QStringLiteral("composerPoll"));
        auto* send = m_composer->findChild<QPushButton*>(QStringLiteral("composerSend"));
        for (QPushButton* button : {attach, poll, send}) {
            QVERIFY(button && !button->icon().isNull());
            // The "role" property selects the theme's button style; the send button must use
            // "filled".
            QVERIFY(!button->property("role").toString().isEmpty());
        }
        QCOMPARE(send->property("role").toString(), QStringLiteral("filled"));
        const QImage idle = imageOf(send->icon());
        // Attach and poll must not share an icon.
        QVERIFY(imageOf(attach->icon()) != imageOf(poll->icon()));

        // The send is held so its progress state can be inspected. Plain Return sends here because
        // init() removed any stored choice.
        m_holdSends = true;
        m_composer->field()->setPlainText(QStringLiteral("ファイルなし"));
        QTest::keyClick(m_composer->field(), Qt::Key_Return);
        // The state is checked right after the key click, because the callback runs up to its
        // co_await before keyClick returns.
        QVERIFY(m_composer->isSending());
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->accessibleDescription(), QStringLiteral("送信中"));
        QVERIFY(imageOf(send->icon()) != idle);
        // Releasing the gate lets the callback record the text and return true; the composer must
        // then restore the icon, re-enable the button and clear the description.
        Q_EMIT m_gate.opened();
        QVERIFY(test::waitUntil([&] { return !m_composer->isSending(); }, 5s));
        QVERIFY(send->isEnabled());
        QVERIFY(send->accessibleDescription().isEmpty());
        QCOMPARE(imageOf(send->icon()), idle);
    }

    // A member with a picture shows it in the picker once loaded; one without shows the
    // initial, and the names are the rows' texts.
    void mentionPickerShowsPictures() {
        // A local scripted server answers the picture request with the PNG queued below.
        test::ScriptedHttpServer server;
        QVERIFY(server.listen());
        QImage face(32, 32, QImage::Format_RGB32);
        face.fill(Qt::magenta);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        face.save(&buffer, "PNG");
        test::ScriptedResponse picture;
        picture.body = png;
        picture.contentType = "image/png";
        server.enqueue(picture);
        // The loader resolves URLs against the server; its second argument is a coroutine that
        // always yields no value.
        ImageLoader loader(server.baseUrl(),
                           []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
        // The picker loads pictures through the shared loader. The loader lives on this stack
        // frame, so the test resets the shared pointer to null before it ends.
        ImageLoader::setShared(&loader);
        const QString url = server.baseUrl().resolved(QUrl(QStringLiteral("/a/1.png"))).toString();
        // Each candidate has a numeric id, a name and an optional picture URL; the second has
        // none.
        m_composer->setMentionCandidates(
            {{2, QStringLiteral("青木 アリス"), url}, {3, QStringLiteral("佐藤"), std::nullopt}});
        m_composer->field()->setFocus();
        m_composer->field()->insertPlainText(QStringLiteral("@"));
        MentionPicker* picker = m_composer->mentionPicker();
        // Typing "@" opens the picker with three rows: the everyone row first, then the two
        // candidates in the given order.
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->item(1)->text(), QStringLiteral("青木 アリス"));
        const QImage initial = imageOf(picker->item(1)->icon());
        // The row first shows a placeholder; the test polls until the icon changes, then checks
        // that a pixel inside it has the served magenta.
        QVERIFY(test::waitUntil([&] { return imageOf(picker->item(1)->icon()) != initial; }, 5s));
        const QImage shown = imageOf(picker->item(1)->icon());
        QCOMPARE(shown.pixelColor(8, 8), QColor(Qt::magenta));
        QVERIFY(!picker->item(2)->icon().isNull()); // the initial
        QVERIFY(picker->item(0)->icon().isNull());  // the everyone row keeps its megaphone
        ImageLoader::setShared(nullptr);
        m_composer->field()->clear();
    }

    // ":" and two letters offer shortcodes; the keys are the mention picker's, and the chosen
    // emoji itself replaces what was typed. Enter picks in either send-key mode.
    void shortcodePickerKeys() {
        ComposerTextEdit* field = m_composer->field();
        ShortcodeCompletion& shortcodes = m_composer->shortcodes();
        auto* picker = m_composer->findChild<ShortcodePicker*>(QStringLiteral("shortcodePicker"));
        QVERIFY(picker);
        field->setFocus();
        // ":t" has only one letter after the colon, one short of the two needed; adding "ad" makes
        // ":tad", which opens the picker.
        field->insertPlainText(QStringLiteral("お疲れさま :t"));
        QVERIFY(!shortcodes.isOpen());
        field->insertPlainText(QStringLiteral("ad"));
        QVERIFY(shortcodes.isOpen());
        QVERIFY(!picker->isHidden());
        QCOMPARE(shortcodes.rows().first().emoji, QStringLiteral("🎉"));
        QVERIFY(picker->item(0)->text().contains(QStringLiteral(":tada:")));
        QVERIFY(picker->item(0)->text().contains(QStringLiteral("クラッカー")));
        // Up from the first row wraps to the last, and Down from the last wraps back to the first.
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(shortcodes.index(), int(shortcodes.rows().size()) - 1);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(shortcodes.index(), 0);
        // Under Ctrl+Enter a plain Return would break the line; with the picker open, Return picks
        // the highlighted row instead and nothing is sent.
        sendKey().setValue(SendKey::CtrlEnter);
        QTest::keyClick(field, Qt::Key_Return);
        // The whole ":tad" query is replaced by the emoji, and the text and space before it stay.
        QCOMPARE(field->toPlainText(), QStringLiteral("お疲れさま 🎉"));
        QVERIFY(!shortcodes.isOpen());
        QVERIFY(picker->isHidden());
        QVERIFY(m_sent.isEmpty());

        // By a Japanese name; Escape closes and keeps the text.
        field->insertPlainText(QStringLiteral(" :チェック"));
        // Japanese text after ":" also opens the picker.
        QVERIFY(shortcodes.isOpen());
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!shortcodes.isOpen());
        QCOMPARE(field->toPlainText(), QStringLiteral("お疲れさま 🎉 :チェック"));
        // A click on a row picks it too.
        field->insertPlainText(QStringLiteral("マーク"));
        QVERIFY(shortcodes.isOpen());
        const QString chosen = shortcodes.rows().first().emoji;
        // The picker's chosen signal with row 0 replaces the whole ":チェックマーク" query with that
        // row's emoji.
        Q_EMIT picker->chosen(0);
        QCOMPARE(field->toPlainText(), QStringLiteral("お疲れさま 🎉 ") + chosen);
        field->clear();
    }

    // Each row pairs a send-key choice with a key, its modifiers and whether an input method is
    // composing, and says whether the key should send.
    void enterAndCtrlEnter_data() {
        QTest::addColumn<SendKey>("choice");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<bool>("sends");
        using M = Qt::KeyboardModifiers;
        const auto E = SendKey::Enter;
        const auto C = SendKey::CtrlEnter;
        // Key_Return is the main Enter key; Key_Enter is the keypad key, sent with KeypadModifier
        // as a keypad produces it.
        const int ret = Qt::Key_Return;
        const int pad = Qt::Key_Enter;
        QTest::newRow("Enter: Enter sends") << E << ret << M() << false << true;
        QTest::newRow("Enter: keypad Enter sends")
            << E << pad << M(Qt::KeypadModifier) << false << true;
        QTest::newRow("Enter: Shift+Enter breaks")
            << E << ret << M(Qt::ShiftModifier) << false << false;
        QTest::newRow("Enter: Enter while composing") << E << ret << M() << true << false;
        QTest::newRow("Ctrl: Enter breaks") << C << ret << M() << false << false;
        QTest::newRow("Ctrl: keypad Enter breaks")
            << C << pad << M(Qt::KeypadModifier) << false << false;
        QTest::newRow("Ctrl: Shift+Enter breaks")
            << C << ret << M(Qt::ShiftModifier) << false << false;
        QTest::newRow("Ctrl: Ctrl+Enter sends")
            << C << ret << M(Qt::ControlModifier) << false << true;
        // While composing, no key sends in either mode, not even Ctrl+Enter under the Ctrl+Enter
        // choice.
        QTest::newRow("Ctrl: Enter while composing") << C << ret << M() << true << false;
        QTest::newRow("Ctrl: Ctrl+Enter while composing")
            << C << ret << M(Qt::ControlModifier) << true << false;
    }

    // A key that sends clears the field; one that does not breaks the line, except while an
    // input method composes: then it neither sends nor adds anything under the pre-edit text.
    void enterAndCtrlEnter() {
        QFETCH(SendKey, choice);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, composing);
        QFETCH(bool, sends);
        // This is set on the container's setting, which the already open composer follows.
        sendKey().setValue(choice);
        ComposerTextEdit* field = m_composer->field();
        field->setPlainText(QStringLiteral("こんにちは"));
        // The cursor is put at the end, so a line break lands after the text.
        field->moveCursor(QTextCursor::End);
        if (composing) {
            // A pre-edit event with no attributes starts composition, and the field must report
            // that it is composing.
            QInputMethodEvent preedit(QStringLiteral("へんかん"), {});
            QCoreApplication::sendEvent(field, &preedit);
            QVERIFY(field->isComposing());
        }
        QTest::keyClick(field, Qt::Key(key), modifiers);
        if (sends) {
            QVERIFY(test::waitUntil([&] { return !m_sent.isEmpty(); }, 5s));
            QCOMPARE(m_sent, QStringList{QStringLiteral("こんにちは")});
            QVERIFY(field->toPlainText().isEmpty());
            return;
        }
        // The short wait gives a wrongly started send time to record its text before the test
        // checks that nothing was sent.
        QTest::qWait(50);
        QVERIFY(m_sent.isEmpty());
        // While composing, the key adds nothing; otherwise it appends exactly one newline.
        QCOMPARE(field->toPlainText(),
                 composing ? QStringLiteral("こんにちは") : QStringLiteral("こんにちは\n"));
        if (composing) {
            // The confirmed text lands in the field; the next send key sends it.
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("変換"));
            QCoreApplication::sendEvent(field, &commit);
            QCOMPARE(field->toPlainText(), QStringLiteral("こんにちは変換"));
            // The follow-up key is the one that sends under this row's choice.
            QTest::keyClick(field, Qt::Key_Return,
                            choice == SendKey::CtrlEnter ? Qt::ControlModifier : Qt::NoModifier);
            QVERIFY(test::waitUntil([&] { return !m_sent.isEmpty(); }, 5s));
            QCOMPARE(m_sent, QStringList{QStringLiteral("こんにちは変換")});
        }
    }

    // The settings' choice reaches an open composer's hint and the shortcut help at once, and
    // a later run reads it back; a store holding anything else means Enter.
    void choiceShowsAndIsKept() {
        // The settings section reads the same container's setting, so its combo box starts at the
        // default Enter choice.
        DesktopSettingsSection section(*m_container);
        QComboBox* choice = section.sendKeyChoice();
        QCOMPARE(choice->currentText(), QStringLiteral("Enter で送信"));
        QCOMPARE(m_composer->field()->placeholderText(),
                 QStringLiteral(
                     "メッセージを入力 (Enter で送信 / Shift+Enter で改行 / マークダウン対応 / "
                     "@でメンション / 画像はドラッグ&ドロップ)"));
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_Down); // an activation, as the user's choice
        QCOMPARE(choice->currentText(), QStringLiteral("Ctrl+Enter で送信"));
        QCOMPARE(sendKey().value(), SendKey::CtrlEnter);
        // The already open composer's placeholder changes at once, without being rebuilt.
        QVERIFY(m_composer->field()->placeholderText().startsWith(
            QStringLiteral("メッセージを入力 (Ctrl+Enter で送信 / Enter で改行 / ")));
        // lines() takes the choice as an argument, so both modes are checked without touching the
        // store; the first two lines name the key that sends and the key that breaks the line.
        QCOMPARE(ShortcutsDialog::lines(SendKey::CtrlEnter).mid(0, 2),
                 (QStringList{QStringLiteral("Ctrl + Enter      メッセージ送信 ( デスクトップ )"),
                              QStringLiteral("Enter             改行")}));
        QCOMPARE(ShortcutsDialog::lines(SendKey::Enter).first(),
                 QStringLiteral("Enter             メッセージ送信 ( デスクトップ )"));

        // The frame's keyboard-shortcut help names the stored choice (the test mode's store).
        const auto helpSays = [](const QString& line) {
            ShortcutHelpDialog help({}, nullptr);
            for (const QLabel* label : help.findChildren<QLabel*>()) {
                if (label->text() == line)
                    return true;
            }
            return false;
        };
        // The default-constructed setting uses the test-mode store, not preferencesFile(); the
        // help dialog reads that store. The test sets it back to Enter at the end.
        SendKeySetting stored;
        stored.setValue(SendKey::Enter);
        QVERIFY(helpSays(QStringLiteral("Enter  入力欄で: 送信 ( Shift+Enter で改行 )")));
        stored.setValue(SendKey::CtrlEnter);
        QVERIFY(helpSays(QStringLiteral("Ctrl+Enter  入力欄で: 送信 ( Enter で改行 )")));
        stored.setValue(SendKey::Enter);

        // A new SendKeySetting on the same file reads back what the combo box stored, as a later
        // run would.
        QCOMPARE(SendKeySetting(preferencesFile()).value(), SendKey::CtrlEnter);
        {
            // The inner scope destroys the QSettings, which writes it to disk before the file is
            // read again.
            QSettings edited(preferencesFile(), QSettings::IniFormat);
            edited.setValue(SendKeySetting::key, QStringLiteral("space"));
        }
        // An unrecognised stored value reads back as Enter.
        QCOMPARE(SendKeySetting(preferencesFile()).value(), SendKey::Enter);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot; the moc
// include is needed because this .cpp declares Q_OBJECT classes.
QTEST_MAIN(TestComposerWriting)
#include "test_composer_writing.moc"
