/*
 * The text-entry frame for one room: a field with mention and shortcode pickers, attachment chips,
 * and attach, poll, cancel-upload and send buttons. Every edit or caret move saves the draft,
 * records activity, sends throttled typing notices, and opens or closes the mention picker. Keys
 * go first to shortcode completion, then to an open mention picker, then to the Up and Escape
 * shortcuts, and last to the send key. Sending handles slash commands, turns mentions into id
 * tokens, and awaits the injected operation; text, attachments and draft are cleared only on
 * delivery.
 */
#include "screens/chat/composer/message_composer.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/draft_providers.h"
#include "providers/idle_providers.h"
#include "providers/preference_providers.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/chat/composer/attachment_chips.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/mention_picker.h"
#include "screens/chat/composer/mention_rules.h"
#include "screens/chat/composer/message_composer_controller.h"
#include "screens/chat/composer/shortcode_completion.h"
#include "screens/chat/composer/shortcode_picker.h"
#include "screens/chat/composer/shortcuts_dialog.h"
#include "screens/chat/composer/slash_command.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/auth_service.h"
#include "services/drafts/draft_storage.h"
#include "services/live/live_sync_service.h"
#include "services/media/pasted_picture.h"
#include "services/presence/idle_detector.h"
#include "services/presence/presence_reporter.h"
#include "services/realtime/realtime_service.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "theme/vector_icon.h"
#include "widgets/toast.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Composer]");

bool isEnter(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Applies the same filter as the field: only local file URLs with a path count, and null data
// yields none.
QStringList droppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile(); // anything else cannot become a file: skipped
    }
    return files;
}

} // namespace

MessageComposer::MessageComposer(ProviderContainer& container, qint64 roomId, SendOperation send,
                                 QWidget* parent)
    : QFrame(parent)
    , m_container(container)
    , m_roomId(roomId)
    , m_sendOperation(std::move(send))
    , m_sendKey(container.read(sendKeySettingProvider)) {
    setObjectName(QStringLiteral("messageComposer"));
    setAccessibleName(QStringLiteral("メッセージ作成"));
    setAcceptDrops(true);
    // Created before buildLayout, which connects the chips' removeRequested signal to it.
    m_controller = new MessageComposerController(this);
    buildLayout();
    // The chips mirror the attachment list after every change and hide when it is empty.
    connect(m_controller, &MessageComposerController::changed, this, [this] {
        m_chips->setFiles(m_controller->attachments());
        m_chips->setVisible(!m_controller->attachments().isEmpty());
    });
    connect(m_field, &QPlainTextEdit::textChanged, this, &MessageComposer::onTextChanged);
    // Caret moves run the same handler, because moving into or out of an "@" word has to open or
    // close the picker without any edit.
    connect(m_field, &QPlainTextEdit::cursorPositionChanged, this, &MessageComposer::onTextChanged);
    // The draft loads asynchronously. Saving waits on m_draftLoaded, so the empty field at startup
    // cannot overwrite a stored draft.
    fireAndForget(loadDraft(), log);
}

MessageComposer::~MessageComposer() {
    // Flushes pending draft writes when the composer is destroyed.
    fireAndForget(m_container.read(draftStorageProvider).flush(), log);
}

void MessageComposer::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 8);
    layout->setSpacing(6);

    m_chips = new AttachmentChips(this);
    m_chips->hide();
    connect(m_chips, &AttachmentChips::removeRequested, m_controller,
            &MessageComposerController::removeAttachmentAt);
    layout->addWidget(m_chips);

    m_picker = new MentionPicker(this);
    m_picker->hide();
    // Hovering only moves the highlight; choosing happens through chosen.
    connect(m_picker, &MentionPicker::hovered, this, [this](int index) {
        m_mentionIndex = index;
        refreshMention();
    });
    connect(m_picker, &MentionPicker::chosen, this, [this](int index) {
        // Rows are recomputed from the current query, and the index is checked against them before
        // use.
        const auto rows = filteredMentions();
        if (index >= 0 && index < rows.size())
            selectMention(rows.at(index));
        m_field->setFocus();
    });
    layout->addWidget(m_picker);
    auto* shortcodePicker = new ShortcodePicker(this);
    layout->addWidget(shortcodePicker);

    m_field = new ComposerTextEdit(this);
    m_field->setObjectName(QStringLiteral("composerField"));
    m_field->setAccessibleName(QStringLiteral("メッセージ"));
    m_field->setPlaceholderText(hintFor(m_sendKey.value()));
    connect(&m_sendKey, &SendKeySetting::changed, this,
            [this](SendKey sendKey) { m_field->setPlaceholderText(hintFor(sendKey)); });
    // Every key the field receives passes through onKeyEvent first; returning true stops the field
    // from handling it.
    m_field->setKeyHandler([this](QKeyEvent* event) { return onKeyEvent(event); });
    // Drag events over the text arrive at the viewport rather than at this frame, so eventFilter
    // watches the viewport to keep the highlight in step.
    m_field->viewport()->installEventFilter(this);
    // Completion works on the field and drives the shortcode picker added to the layout above.
    m_shortcodes = new ShortcodeCompletion(m_field, shortcodePicker, this);
    connect(m_field, &ComposerTextEdit::filesReceived, this, &MessageComposer::addFiles);
    connect(m_field, &ComposerTextEdit::pictureReceived, this,
            [this](const QImage& picture) { fireAndForget(attachPicture(picture), log); });
    layout->addWidget(m_field);

    auto* controls = new QHBoxLayout();
    controls->setSpacing(8);
    m_attach = new QPushButton(vectorIcon(VectorIcon::Attach, theme.textButton, theme.iconSize),
                               QStringLiteral("添付"), this);
    m_attach->setObjectName(QStringLiteral("composerAttach"));
    m_attach->setProperty("role", QStringLiteral("text"));
    m_attach->setAccessibleName(QStringLiteral("添付"));
    connect(m_attach, &QPushButton::clicked, this, &MessageComposer::attachRequested);
    m_poll = new QPushButton(vectorIcon(VectorIcon::Chart, theme.textButton, theme.iconSize),
                             QStringLiteral("アンケート"), this);
    m_poll->setObjectName(QStringLiteral("composerPoll"));
    m_poll->setProperty("role", QStringLiteral("text"));
    m_poll->setAccessibleName(QStringLiteral("アンケート"));
    connect(m_poll, &QPushButton::clicked, this, &MessageComposer::pollRequested);
    m_upload = new QProgressBar(this);
    m_upload->setObjectName(QStringLiteral("composerUpload"));
    m_upload->setAccessibleName(QStringLiteral("アップロード中"));
    m_upload->setMaximumHeight(theme.iconSize);
    m_upload->hide();
    m_cancelUpload = new QPushButton(QStringLiteral("中止"), this);
    m_cancelUpload->setObjectName(QStringLiteral("composerCancelUpload"));
    m_cancelUpload->setAccessibleName(QStringLiteral("アップロードを中止"));
    m_cancelUpload->hide();
    connect(m_cancelUpload, &QPushButton::clicked, this, &MessageComposer::cancelUploadRequested);
    m_send = new QPushButton(QStringLiteral("送信"), this);
    m_send->setObjectName(QStringLiteral("composerSend"));
    m_send->setProperty("role", QStringLiteral("filled"));
    m_send->setAccessibleName(QStringLiteral("送信"));
    m_send->setDefault(false);
    connect(m_send, &QPushButton::clicked, this, [this] { fireAndForget(send(), log); });
    controls->addWidget(m_attach);
    controls->addWidget(m_poll);
    controls->addStretch(1);
    controls->addWidget(m_upload, 1);
    controls->addWidget(m_cancelUpload);
    controls->addWidget(m_send);
    layout->addLayout(controls);
    // Starts out in the idle state: send icon shown, upload bar and cancel button hidden.
    setSending(false);
    onThemeChanged(this, [this] {
        const AppTheme& now = appTheme();
        m_attach->setIcon(vectorIcon(VectorIcon::Attach, now.textButton, now.iconSize));
        m_poll->setIcon(vectorIcon(VectorIcon::Chart, now.textButton, now.iconSize));
        setSending(m_sending); // the send icon in the new colour
    });
    // Focus given to the composer passes to the field.
    setFocusProxy(m_field);
}

QString MessageComposer::hintFor(SendKey sendKey) {
    const QString keys = sendKey == SendKey::CtrlEnter
                             ? QStringLiteral("Ctrl+Enter で送信 / Enter で改行")
                             : QStringLiteral("Enter で送信 / Shift+Enter で改行");
    return QStringLiteral("メッセージを入力 (") + keys +
           QStringLiteral(" / マークダウン対応 / @でメンション / 画像はドラッグ&ドロップ)");
}

void MessageComposer::setMentionCandidates(QList<MentionMember> candidates) {
    m_candidates = std::move(candidates);
    // Refreshing here lets an open picker show the new candidates at once.
    refreshMention();
}

QCoro::Task<> MessageComposer::loadDraft() {
    // The widget may be destroyed while the load is awaited, and the QPointer tells whether it
    // still exists.
    QPointer<MessageComposer> self(this);
    QString draft;
    try {
        draft = co_await m_container.read(draftStorageProvider).load(m_roomId);
    } catch (const std::exception&) {
        // Without its draft the composer works all the same.
    }
    if (!self)
        co_return;
    // An empty draft leaves the field alone. Otherwise the caret moves to the end, so typing
    // continues the restored text.
    if (!draft.isEmpty()) {
        // m_draftLoaded is still false here, so the textChanged this triggers does not save the
        // draft straight back.
        m_field->setPlainText(draft);
        QTextCursor cursor = m_field->textCursor();
        cursor.movePosition(QTextCursor::End);
        m_field->setTextCursor(cursor);
    }
    // Set even when loading failed, so that later edits are saved.
    m_draftLoaded = true;
}

void MessageComposer::onTextChanged() {
    const QString text = m_field->toPlainText();
    // Runs on caret moves too, so the same text can be saved again.
    if (m_draftLoaded)
        m_container.read(draftStorageProvider).save(m_roomId, text);
    // Any edit or caret move counts as user activity.
    m_container.read(idleDetectorProvider).detector()->recordActivity();
    // Text that is only whitespace sends no typing notice.
    if (!text.trimmed().isEmpty())
        maybeSendTyping();

    const QTextCursor cursor = m_field->textCursor();
    // A selection closes any open mention.
    if (!cursor.hasSelection()) {
        if (const auto start = mention::openAt(text, cursor.position())) {
            m_mentionStart = *start;
            // The query is the text between the "@" and the caret: with "hi @an" and the caret at
            // 6, start is 3 and the query is "an". The highlight returns to the first row.
            m_mentionQuery = text.mid(*start + 1, cursor.position() - *start - 1);
            m_mentionIndex = 0;
            refreshMention();
            // The two pickers never show together; opening a mention closes shortcode completion.
            m_shortcodes->close();
            return;
        }
    }
    hideMention();
    m_shortcodes->update();
}

void MessageComposer::maybeSendTyping() {
    // At most one notice per interval. Elapsed milliseconds divided by 1000 truncate, so 2999 ms
    // counts as 2 seconds.
    if (m_lastTypingSent && m_lastTypingSent->elapsed() / 1000 < typingIntervalSeconds)
        return;
    // The timer restarts even when no notice can go out because the name or the realtime service
    // is missing, so those cases are throttled too.
    m_lastTypingSent.emplace();
    m_lastTypingSent->start();
    const auto name = userName();
    RealtimeService* realtime = m_container.read(liveSyncProvider).realtime();
    if (name && realtime)
        realtime->sendTyping(m_roomId, *name);
}

std::optional<QString> MessageComposer::userName() const {
    const auto snapshot = m_container.read(authStateProvider).snapshot();
    // Returns nullopt when no user is logged in.
    return snapshot.user ? std::optional<QString>(snapshot.user->name) : std::nullopt;
}

QList<MentionMember> MessageComposer::filteredMentions() const {
    return mention::filtered(m_mentionQuery, m_candidates);
}

void MessageComposer::refreshMention() {
    // Without an open mention the rows are empty and the picker hides.
    const auto rows = m_mentionStart ? filteredMentions() : QList<MentionMember>();
    m_picker->setVisible(!rows.isEmpty());
    if (!rows.isEmpty())
        m_picker->setRows(rows, std::clamp(m_mentionIndex, 0, int(rows.size()) - 1));
}

void MessageComposer::hideMention() {
    // Returning early avoids a refresh on every edit while no mention is open.
    if (!m_mentionStart)
        return;
    m_mentionStart.reset();
    m_mentionQuery.clear();
    m_mentionIndex = 0;
    refreshMention();
}

void MessageComposer::selectMention(const MentionMember& member) {
    if (!m_mentionStart)
        return;
    const QString text = m_field->toPlainText();
    const int caret = m_field->textCursor().position();
    const QString before = text.left(*m_mentionStart);
    // A caret beyond the text leaves nothing after the insertion.
    const QString after = caret > text.size() ? QString() : text.mid(caret);
    const QString insert = mention::insertionFor(member);
    // Replaces the "@query" span. setPlainText moves the caret, so it is set explicitly after the
    // insertion. Because the inserted text ends in a space, openAt finds a blank before the caret
    // and the picker does not reopen.
    m_field->setPlainText(before + insert + after);
    QTextCursor cursor = m_field->textCursor();
    cursor.setPosition(int(before.size() + insert.size()));
    m_field->setTextCursor(cursor);
    hideMention();
}

bool MessageComposer::onKeyEvent(QKeyEvent* event) {
    // Auto-repeated keys go straight to the field, so holding a key never repeats picker moves or
    // sends.
    if (event->isAutoRepeat())
        return false;
    // The composing flag is passed along so that completion can leave keys to an input method.
    if (m_shortcodes->handleKey(event, m_field->isComposing()))
        return true;
    const bool enter = isEnter(event);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    const auto rows = m_mentionStart ? filteredMentions() : QList<MentionMember>();
    if (!rows.isEmpty()) {
        const int n = int(rows.size());
        switch (event->key()) {
        case Qt::Key_Down:
            // Wraps at both ends: Down on the last row goes to row 0, and Up on row 0 goes to row
            // n-1.
            m_mentionIndex = (m_mentionIndex + 1) % n;
            refreshMention();
            return true;
        case Qt::Key_Up:
            m_mentionIndex = (m_mentionIndex + n - 1) % n;
            refreshMention();
            return true;
        case Qt::Key_Escape:
            hideMention();
            return true;
        default:
            // Shift+Enter, and Enter during composition, fall through to the handling below.
            if (enter && !shift && !m_field->isComposing()) {
                selectMention(rows.at(std::clamp(m_mentionIndex, 0, n - 1)));
                return true;
            }
        }
    }
    // Keys an input method is composing with belong to it, never to these shortcuts.
    if (!m_field->isComposing() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // The keypad modifier is masked out of the check, so a keypad Up also counts. Up in an
        // empty field asks to edit the last message.
        if (event->key() == Qt::Key_Up && m_field->toPlainText().isEmpty()) {
            Q_EMIT editLastRequested();
            return true;
        }
        // Escape is not consumed, so the field still receives it after the quote is dismissed.
        if (event->key() == Qt::Key_Escape)
            Q_EMIT quoteDismissRequested();
    }
    if (!enter)
        return false; // the field inserts the key
    // While an input method composes, Enter belongs to it: taken here so that it neither
    // sends nor breaks the line under the pre-edit text.
    if (m_field->isComposing())
        return true;
    // When the key does not send, Enter reaches the field as a line break.
    if (!sendsWith(event))
        return false; // the field breaks the line
    fireAndForget(send(), log);
    return true;
}

bool MessageComposer::sendsWith(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // In Ctrl+Enter mode only Enter with Ctrl sends. In Enter mode anything without Shift sends,
    // including Ctrl+Enter.
    if (m_sendKey.value() == SendKey::CtrlEnter)
        return modifiers.testFlag(Qt::ControlModifier);
    return !modifiers.testFlag(Qt::ShiftModifier);
}

QCoro::Task<> MessageComposer::send() {
    // Guards against a second send while one is awaited, for example a repeated Enter.
    if (m_sending)
        co_return;
    // Attachments are read before slash handling, because a handled command clears the composer.
    const QStringList files = m_controller->attachments();
    const QString trimmed = m_field->toPlainText().trimmed();
    QString text = m_field->toPlainText();
    // The test uses the trimmed text, so a command typed after leading spaces is still recognised.
    // A Send command replaces the text.
    if (trimmed.startsWith(u'/')) {
        const auto toSend = handleSlashCommand(trimmed);
        if (!toSend)
            co_return;
        text = *toSend;
    }
    // Runs after slash handling, so a command's replacement text also gets its mention tokens.
    text = mention::convertForSend(text, m_candidates);
    // Nothing goes out when the text and the attachments are both empty. Whitespace-only text with
    // files still sends.
    if (text.trimmed().isEmpty() && files.isEmpty())
        co_return;

    QPointer<MessageComposer> self(this);
    setSending(true);
    bool delivered = false;
    try {
        delivered = co_await m_sendOperation(text, files);
    } catch (const std::exception&) {
        // The operation reports its own failures; text and files stay for another try.
    }
    if (!self)
        co_return;
    // On failure the text and files stay. Clearing happens before setSending(false), and sent is
    // emitted last, once the state is idle again.
    if (delivered)
        clearComposer();
    setSending(false);
    if (delivered)
        Q_EMIT sent();
}

void MessageComposer::clearComposer() {
    m_field->clear();
    m_controller->clear();
    DraftStorage& drafts = m_container.read(draftStorageProvider);
    // The draft clear is not awaited; clearing the field has already fired textChanged, which
    // saves an empty draft.
    fireAndForget(drafts.clear(m_roomId), log);
}

std::optional<QString> MessageComposer::handleSlashCommand(const QString& trimmed) {
    const SlashCommand command = SlashCommand::parse(trimmed, userName());
    switch (command.kind) {
    case SlashCommand::Kind::Send:
        return command.text;
    case SlashCommand::Kind::DndUsage:
        toast(QStringLiteral("使い方: /dnd 60  ( = 60 分 ) 、 /dnd off で 解除"));
        break;
    case SlashCommand::Kind::Dnd:
        fireAndForget(switchDnd(command.minutes), log);
        break;
    case SlashCommand::Kind::Shortcuts: {
        auto* dialog = new ShortcutsDialog(this, m_sendKey.value());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
        break;
    }
    }
    // Cleared before any waiting, so what is typed while "/dnd" runs is kept.
    clearComposer();
    // Every kind except Send ends here, so send() returns without sending anything.
    return std::nullopt;
}

QCoro::Task<> MessageComposer::switchDnd(int minutes) {
    QPointer<MessageComposer> self(this);
    // Kept in a local so that the calls after each await do not go through this, which may already
    // be destroyed.
    ProviderContainer& container = m_container;
    try {
        co_await container.read(mobileApiProvider).setDnd(minutes);
        const AuthResult me = co_await container.read(authServiceProvider).fetchMe();
        if (!self)
            co_return;
        // Updates the auth state with the freshly fetched user so the new do-not-disturb state
        // shows.
        container.read(authStateProvider).setLoggedIn(me.user, me.tenants, me.appVersions);
        // Any value below 1 reads as switching the mode off.
        toast(minutes < 1 ? QStringLiteral("おやすみモード OFF")
                          : QString::number(minutes) + QStringLiteral(" 分 おやすみモード ON"));
    } catch (const std::exception&) {
        // The error is described even if the widget is gone; the toast only appears while it still
        // exists.
        const QString error = describeError(std::current_exception());
        if (self)
            toast(QStringLiteral("DND 切替失敗: ") + error);
    }
}

void MessageComposer::setSending(bool sending) {
    m_sending = sending;
    m_send->setEnabled(!sending);
    // While it goes out, a small progress ring takes the place of the send icon.
    const AppTheme& theme = appTheme();
    m_send->setIcon(vectorIcon(sending ? VectorIcon::ProgressRing : VectorIcon::Send,
                               theme.onPrimary, theme.iconSize));
    m_send->setAccessibleDescription(sending ? QStringLiteral("送信中") : QString());
    // The upload bar and cancel button appear only while a send with attachments is under way.
    const bool uploading = sending && !m_controller->attachments().isEmpty();
    // A 0..0 range shows a busy indicator until the first progress report sets a real range.
    m_upload->setRange(0, 0);
    m_upload->setVisible(uploading);
    m_cancelUpload->setVisible(uploading);
}

void MessageComposer::setUploadProgress(qint64 sent, qint64 total) {
    // An unknown or zero total leaves the busy indicator in place.
    if (total <= 0)
        return;
    m_upload->setRange(0, 1000);
    // Scaled to a range of 1000: 512 of 2048 bytes gives 250. The product is computed in qint64
    // before the division.
    m_upload->setValue(int(sent * 1000 / total));
}

void MessageComposer::addFiles(const QStringList& files) {
    // Each path goes to the controller in order; whatever the controller does with duplicates
    // applies.
    for (const QString& file : files)
        m_controller->addAttachment(file);
}

QCoro::Task<> MessageComposer::attachPicture(QImage picture) {
    QPointer<MessageComposer> self(this);
    // The timestamp is taken at paste time, before the save is awaited.
    const QDateTime pastedAt = QDateTime::currentDateTime();
    try {
        const QString path =
            co_await PastedPicture::save(picture, PastedPicture::defaultFolder(), pastedAt);
        if (!self)
            co_return;
        // The thumbnail is registered before the path is added, so it is already known when the
        // change refreshes the chips.
        m_chips->setThumbnail(path, picture);
        m_controller->addAttachment(path);
    } catch (const std::exception& error) {
        log(QStringLiteral("pasted picture not attached: ") + QString::fromUtf8(error.what()));
        if (self)
            toast(QStringLiteral("画像の貼り付けに失敗しました"));
    }
}

void MessageComposer::setDragging(bool dragging) {
    // Skips repeated calls, so the style sheet is not reset while a drag moves.
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    // The border uses the theme's focus-ring colour; an empty style sheet removes it.
    setStyleSheet(dragging ? QStringLiteral("#messageComposer { border: 2px solid %1; }")
                                 .arg(appTheme().focusRing.name())
                           : QString());
}

void MessageComposer::dragEnterEvent(QDragEnterEvent* event) {
    // Drags with no local files are not accepted, so they get no highlight and cannot drop here.
    if (droppedFiles(event->mimeData()).isEmpty())
        return;
    setDragging(true);
    event->acceptProposedAction();
}

void MessageComposer::dragLeaveEvent(QDragLeaveEvent*) {
    setDragging(false);
}

void MessageComposer::dropEvent(QDropEvent* event) {
    addFiles(droppedFiles(event->mimeData()));
    setDragging(false);
    event->acceptProposedAction();
}

bool MessageComposer::eventFilter(QObject* watched, QEvent* event) {
    // The field takes drags over itself; the highlight follows them all the same.
    if (watched == m_field->viewport()) {
        if (event->type() == QEvent::DragEnter)
            setDragging(!droppedFiles(static_cast<QDragEnterEvent*>(event)->mimeData()).isEmpty());
        else if (event->type() == QEvent::DragLeave || event->type() == QEvent::Drop)
            setDragging(false);
    }
    // The event is never consumed here, so the field still handles the drag itself.
    return QFrame::eventFilter(watched, event);
}

void MessageComposer::toast(const QString& text) {
    // Shows the message for two seconds.
    Toast::show(this, text, std::chrono::seconds(2));
}

} // namespace velmio
