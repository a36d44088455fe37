#pragma once

#include "models/chat_message.h"

#include <QFrame>

class QLabel;

namespace velmio {

// The strip above the composer while a message is quoted: author, ": " and body on one
// elided line, with a button that drops the quote (the composer's text stays).
class QuotePreview : public QFrame {
    Q_OBJECT
public:
    explicit QuotePreview(QWidget* parent = nullptr);

    void setMessage(const ChatMessage& message);
    QString line() const { return m_line; }

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QLabel* m_text = nullptr;
    QString m_line;
};

} // namespace velmio
