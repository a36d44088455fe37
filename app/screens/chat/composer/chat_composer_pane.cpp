/*
 * Runs the composer area under the timeline, stacking a quote preview, a typing indicator and the
 * MessageComposer. A send goes through send(), which adds the current quote and, when files are
 * attached, an UploadProgress, then calls the model's sendMessage. It reports true or false back
 * to the composer. Edit, delete, attachment removal and poll creation open a dialog where one is
 * needed and run the model's action through runAction, which toasts failures. Files are picked
 * through the desktop portal, falling back to a QFileDialog when no portal answers.
 */
#include "screens/chat/composer/chat_composer_pane.h"

#include "container/async_value.h"
#include "core/fire_and_forget.h"
#include "core/notify_on_failure.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/composer/message_composer.h"
#include "screens/chat/composer/message_composer_controller.h"
#include "screens/chat/composer/quote_preview.h"
#include "screens/chat/dialogs/edit_message_dialog.h"
#include "screens/chat/dialogs/poll_dialog.h"
#include "screens/chat/header/typing_indicator.h"
#include "screens/shortcuts/last_own_message.h"
#include "services/api/upload_progress.h"
#include "services/platform/portal_file_chooser.h"
#include "widgets/confirm_dialog.h"
#include "widgets/last_file_folder.h"
#include "widgets/toast.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Chat]");

} // namespace

ChatComposerPane::ChatComposerPane(ProviderContainer& container, ChatRoomModel* model,
                                   QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_model(model) {
    setObjectName(QStringLiteral("chatComposerPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_quotePreview = new QuotePreview(this);
    m_quotePreview->hide();
    connect(m_quotePreview, &QuotePreview::closeRequested, this, &ChatComposerPane::clearQuote);
    layout->addWidget(m_quotePreview);
    // Who types sits right above the field, under the quote it may be answering.
    m_typingLine = new TypingIndicator(container, model->roomId(), this);
    layout->addWidget(m_typingLine);
    // The composer calls this to send and gets back whether delivery succeeded.
    m_composer = new MessageComposer(
        container, model->roomId(),
        [this](QString text, QStringList files) { return send(std::move(text), std::move(files)); },
        this);
    connect(m_composer, &MessageComposer::attachRequested, this, &ChatComposerPane::pickFiles);
    connect(m_composer, &MessageComposer::pollRequested, this, &ChatComposerPane::createPoll);
    connect(m_composer, &MessageComposer::quoteDismissRequested, this,
            &ChatComposerPane::clearQuote);
    // Finds the user's own last message among the loaded ones; nothing happens if there is none.
    connect(m_composer, &MessageComposer::editLastRequested, this, [this] {
        if (const auto id = lastOwnMessageId(m_model->messages(), m_model->selfId()))
            edit(*id);
    });
    layout->addWidget(m_composer);
    // Focusing the pane puts the keyboard in the composer.
    setFocusProxy(m_composer);
    // Mention candidates are rebuilt from the room's members whenever the detail changes, and once
    // now.
    connect(model, &ChatRoomModel::detailChanged, this, &ChatComposerPane::updateMentionCandidates);
    updateMentionCandidates();
}

void ChatComposerPane::updateMentionCandidates() {
    QList<MentionMember> candidates;
    if (const auto detail = m_model->detail()) {
        for (const auto& member : detail->members)
            candidates << MentionMember{member.id, member.name, member.avatarUrl};
    }
    m_composer->setMentionCandidates(std::move(candidates));
}

// Searches only the messages the model currently holds, so an id that is not loaded gives nullopt.
std::optional<ChatMessage> ChatComposerPane::messageById(qint64 messageId) const {
    for (const auto& message : m_model->messages()) {
        if (message.id == messageId)
            return message;
    }
    return std::nullopt;
}

// Quoting a message that is not loaded does nothing. The message is copied, so later model changes
// do not alter the preview.
void ChatComposerPane::quote(qint64 messageId) {
    const auto message = messageById(messageId);
    if (!message)
        return;
    m_quoted = message;
    m_quotePreview->setMessage(*message);
    m_quotePreview->show();
    m_composer->setFocus();
}

void ChatComposerPane::clearQuote() {
    m_quoted.reset();
    m_quotePreview->hide();
}

QCoro::Task<bool> ChatComposerPane::send(QString text, QStringList files) {
    QPointer<ChatComposerPane> self(this);
    // The quote is read when the send starts, so changing the quote during an upload does not
    // affect this send.
    const auto quotedId = m_quoted ? std::optional<qint64>(m_quoted->id) : std::nullopt;
    QPointer<UploadProgress> progress;
    if (!files.isEmpty()) {
        // The progress object exists only when files are attached. Its cancel is wired to the
        // composer's cancel request.
        progress = new UploadProgress(this);
        connect(progress, &UploadProgress::progressed, m_composer,
                &MessageComposer::setUploadProgress);
        connect(m_composer, &MessageComposer::cancelUploadRequested, progress,
                &UploadProgress::cancel);
    }
    bool delivered = true;
    QString error;
    try {
        co_await m_model->sendMessage(text, files, quotedId, progress);
    } catch (const std::exception&) {
        delivered = false;
        error = describeError(std::current_exception());
    }
    // Whether the upload was cancelled is read before the progress object is scheduled for
    // deletion.
    const bool cancelled = progress && progress->isCancelled();
    if (progress)
        progress->deleteLater();
    // If the pane is gone, the result is still returned but no widget is touched.
    if (!self)
        co_return delivered;
    if (!delivered) {
        // The quote, the text and the files stay for another try; a cancel needs no notice.
        if (!cancelled)
            notify(QStringLiteral("送信に失敗: ") + error);
        co_return false;
    }
    // The quote is cleared only after a successful send.
    clearQuote();
    co_return true;
}

// The dialog deletes itself when closed. Its accepted handler reads the edited text before that
// happens.
void ChatComposerPane::edit(qint64 messageId) {
    const auto message = messageById(messageId);
    if (!message)
        return;
    auto* dialog = new EditMessageDialog(message->body.value_or(QString()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, messageId] {
        const auto text = dialog->editedText();
        if (!text || text->isEmpty())
            return; // an edit never empties a message
        fireAndForget(
            runAction(m_model->editMessage(messageId, *text), QStringLiteral("編集失敗: ")), log);
    });
    dialog->open();
}

// The message is deleted only after the user confirms in the dialog.
void ChatComposerPane::confirmDelete(qint64 messageId) {
    auto* dialog =
        new ConfirmDialog(this, QStringLiteral("メッセージ削除"),
                          QStringLiteral("このメッセージを削除しますか？"), QStringLiteral("削除"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, messageId] {
        fireAndForget(runAction(m_model->deleteMessage(messageId), QStringLiteral("削除に失敗: ")),
                      log);
    });
    dialog->open();
}

// No confirmation is asked here; the removal starts at once.
void ChatComposerPane::deleteAttachment(qint64 messageId, qint64 attachmentId) {
    fireAndForget(runAction(m_model->deleteAttachment(messageId, attachmentId),
                            QStringLiteral("添付削除失敗: ")),
                  log);
}

// When the dialog gives no draft, nothing is sent.
void ChatComposerPane::createPoll() {
    auto* dialog = new PollDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        if (const auto draft = dialog->draft()) {
            fireAndForget(
                runAction(m_model->createPoll(*draft), QStringLiteral("投票作成に失敗: ")), log);
        }
    });
    dialog->open();
}

void ChatComposerPane::pickFiles() {
    fireAndForget(pickFromPortal(), log);
}

// The window handle is passed only on X11, where the portal can use it; on other platforms 0 is
// passed.
QCoro::Task<> ChatComposerPane::pickFromPortal() {
    QPointer<ChatComposerPane> self(this);
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const auto chosen = co_await PortalFileChooser::openFiles(
        QStringLiteral("ファイルを添付"), LastFileFolder::load(), x11 ? window()->winId() : 0);
    if (!self)
        co_return;
    if (!chosen) {
        openFileDialog(); // no portal on this desktop
        co_return;
    }
    addFiles(*chosen);
}

// The chosen folder is remembered so the next picker opens there. Each file is then added to the
// composer's controller.
void ChatComposerPane::addFiles(const QStringList& files) {
    LastFileFolder::remember(files);
    for (const QString& file : files)
        m_composer->controller().addAttachment(file);
}

// The dialog opens without blocking and deletes itself when closed; the chosen files go through
// addFiles.
void ChatComposerPane::openFileDialog() {
    auto* dialog = new QFileDialog(this);
    dialog->setObjectName(QStringLiteral("attachFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setDirectory(LastFileFolder::load());
    connect(dialog, &QFileDialog::filesSelected, this, &ChatComposerPane::addFiles);
    dialog->open();
}

// Wraps an action so that a thrown error becomes a toast of the prefix plus the error text.
QCoro::Task<> ChatComposerPane::runAction(QCoro::Task<> action, QString prefix) {
    return notifyOnFailure(this, std::move(action), std::move(prefix),
                           [this](const QString& text) { notify(text); });
}

void ChatComposerPane::notify(const QString& text) {
    Toast::show(this, text);
}

} // namespace velmio
