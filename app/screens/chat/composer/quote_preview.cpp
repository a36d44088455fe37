/*
 * Builds the quote strip from a mark, a plain-text label and a close button that only emits
 * closeRequested. setMessage joins the author and body into one full line and keeps it. The label
 * shows that line cut to the label's current width, redone on every resize, with the whole line as
 * its tooltip.
 */
#include "screens/chat/composer/quote_preview.h"

#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velmio {

QuotePreview::QuotePreview(QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("quotePreview"));
    setAccessibleName(QStringLiteral("引用"));
    const AppTheme& theme = appTheme();
    setStyleSheet(QStringLiteral("#quotePreview { border-left: 3px solid %1; background: %2; }")
                      .arg(theme.accent.name(), theme.pageBackground.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 4, 4, 4);
    auto* mark = new QLabel(QStringLiteral("❝"), this);
    mark->setAccessibleName(QStringLiteral("引用"));
    layout->addWidget(mark);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("quotePreviewText"));
    m_text->setTextFormat(Qt::PlainText);
    // With an ignored horizontal size, a long line lets the label shrink rather than widen the
    // strip, so the elided text fits the width the layout gives.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("quotePreviewClose"));
    close->setText(QStringLiteral("×"));
    close->setAccessibleName(QStringLiteral("引用をやめる"));
    close->setToolTip(close->accessibleName());
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QuotePreview::closeRequested);
    layout->addWidget(close);
}

void QuotePreview::setMessage(const ChatMessage& message) {
    // A message without a user gives an empty name, so the line then starts with ": ".
    const QString name = message.user ? message.user->name : QString();
    QString body = message.body.value_or(QString());
    // Newlines become blanks so the quote stays on one line.
    body.replace(u'\n', u' ');
    m_line = name + QStringLiteral(": ") + body;
    elide();
}

void QuotePreview::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    elide();
}

void QuotePreview::elide() {
    m_text->setText(
        m_text->fontMetrics().elidedText(m_line, Qt::ElideRight, std::max(0, m_text->width())));
    m_text->setToolTip(m_line);
}

} // namespace velmio
