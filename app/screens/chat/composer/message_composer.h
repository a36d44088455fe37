#pragma once

#include "screens/chat/composer/mention_member.h"
#include "services/preferences/send_key_setting.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmio {

class AttachmentChips;
class ComposerTextEdit;
class MentionPicker;
class MessageComposerController;
class ProviderContainer;
class ShortcodeCompletion;

// The input area of a room: the text with its per-room draft, the files to attach, the
// mention and emoji shortcode pickers, slash commands and the typing notice. It posts nothing
// itself: the room hands it a send operation, which reports its own failures and answers whether
// the message went out. A message that did not go out keeps its text and files here.
class MessageComposer : public QFrame {
    Q_OBJECT
public:
    using SendOperation = std::function<QCoro::Task<bool>(QString text, QStringList files)>;

    static constexpr int typingIntervalSeconds = 3;
    // The field's hint, naming the keys that send and break the line.
    static QString hintFor(SendKey sendKey);

    MessageComposer(ProviderContainer& container, qint64 roomId, SendOperation send,
                    QWidget* parent = nullptr);
    // Writes a pending draft at once.
    ~MessageComposer() override;

    void setMentionCandidates(QList<MentionMember> candidates);
    MessageComposerController& controller() { return *m_controller; }
    ComposerTextEdit* field() const { return m_field; }
    MentionPicker* mentionPicker() const { return m_picker; }
    ShortcodeCompletion& shortcodes() const { return *m_shortcodes; }
    bool isSending() const { return m_sending; }
    bool isMentionOpen() const { return m_mentionStart.has_value(); }
    int mentionIndex() const { return m_mentionIndex; }
    bool isDragging() const { return m_dragging; }
    bool isDraftLoaded() const { return m_draftLoaded; }
    AttachmentChips* attachmentChips() const { return m_chips; }
    // The rows of the picker for the current query (the everyone entry included).
    QList<MentionMember> filteredMentions() const;

    // Sends what the field and the attachments hold (or runs its slash command).
    QCoro::Task<> send();
    void selectMention(const MentionMember& member);
    // Upload progress of the message being sent, while it has files.
    void setUploadProgress(qint64 sent, qint64 total);

Q_SIGNALS:
    void attachRequested();
    void pollRequested();
    void cancelUploadRequested();
    // A message left the composer (after the server took it).
    void sent();
    // Up in the empty field: the room edits the user's last message.
    void editLastRequested();
    // Escape outside the mention picker: the room drops the quote.
    void quoteDismissRequested();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QCoro::Task<> loadDraft();
    void onTextChanged();
    void maybeSendTyping();
    void hideMention();
    void refreshMention();
    bool onKeyEvent(QKeyEvent* event);
    bool sendsWith(const QKeyEvent* event) const;
    // The text to send, or none when the command was handled here.
    std::optional<QString> handleSlashCommand(const QString& trimmed);
    QCoro::Task<> switchDnd(int minutes);
    void clearComposer();
    void setSending(bool sending);
    void setDragging(bool dragging);
    void addFiles(const QStringList& files);
    QCoro::Task<> attachPicture(QImage picture);
    void toast(const QString& text);
    std::optional<QString> userName() const;

    ProviderContainer& m_container;
    qint64 m_roomId;
    SendOperation m_sendOperation;
    SendKeySetting& m_sendKey;
    QList<MentionMember> m_candidates;

    MessageComposerController* m_controller = nullptr;
    AttachmentChips* m_chips = nullptr;
    MentionPicker* m_picker = nullptr;
    ShortcodeCompletion* m_shortcodes = nullptr;
    ComposerTextEdit* m_field = nullptr;
    QPushButton* m_attach = nullptr;
    QPushButton* m_poll = nullptr;
    QPushButton* m_send = nullptr;
    QProgressBar* m_upload = nullptr;
    QPushButton* m_cancelUpload = nullptr;

    bool m_sending = false;
    std::optional<int> m_mentionStart;
    QString m_mentionQuery;
    int m_mentionIndex = 0;
    bool m_draftLoaded = false;
    std::optional<QElapsedTimer> m_lastTypingSent;
    bool m_dragging = false;
};

} // namespace velmio
