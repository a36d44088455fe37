#pragma once

#include "models/chat_message.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace velmio {

class ChatRoomModel;
class MessageComposer;
class ProviderContainer;
class QuotePreview;
class TypingIndicator;

// The bottom of a room's screen: the quote strip, the typing line and the composer, top to
// bottom, and the actions that need the composer or a dialog (send with the quote, edit,
// delete, attachment removal, poll creation, picking files). Each action waits for the
// server and shows its failure as one notice with its prefix; the timeline changes only
// with the server's answer.
class ChatComposerPane : public QWidget {
    Q_OBJECT
public:
    ChatComposerPane(ProviderContainer& container, ChatRoomModel* model, QWidget* parent = nullptr);

    MessageComposer* composer() const { return m_composer; }
    QuotePreview* quotePreview() const { return m_quotePreview; }
    TypingIndicator* typingLine() const { return m_typingLine; }
    const std::optional<ChatMessage>& quoted() const { return m_quoted; }

    void quote(qint64 messageId);
    void clearQuote();
    void edit(qint64 messageId);
    void confirmDelete(qint64 messageId);
    void deleteAttachment(qint64 messageId, qint64 attachmentId);
    void createPoll();
    // The desktop's file chooser through its portal, else Qt's dialog; the chosen files attach.
    void pickFiles();

private:
    QCoro::Task<> pickFromPortal();
    void openFileDialog();
    void addFiles(const QStringList& files);
    QCoro::Task<bool> send(QString text, QStringList files);
    QCoro::Task<> runAction(QCoro::Task<> action, QString prefix);
    void updateMentionCandidates();
    std::optional<ChatMessage> messageById(qint64 messageId) const;
    void notify(const QString& text);

    ProviderContainer& m_container;
    ChatRoomModel* m_model;
    QuotePreview* m_quotePreview = nullptr;
    TypingIndicator* m_typingLine = nullptr;
    MessageComposer* m_composer = nullptr;
    std::optional<ChatMessage> m_quoted;
};

} // namespace velmio
