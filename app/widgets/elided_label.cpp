#include "widgets/elided_label.h"

#include <QResizeEvent>

namespace velmio {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString& text) {
    if (text == m_fullText && m_elidedWidth >= 0)
        return;
    m_fullText = text;
    setToolTip(text);
    m_elidedWidth = -1;
    refresh();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refresh();
}

void ElidedLabel::showEvent(QShowEvent* event) {
    QLabel::showEvent(event);
    refresh();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_elidedWidth = -1;
        refresh();
    }
}

void ElidedLabel::refresh() {
    // A hidden label has no final width yet (its layout sets it as it is shown): it holds the
    // whole text, which sets its height the same, and is cut when it shows.
    if (!isVisible()) {
        m_elidedWidth = -1;
        setText(m_fullText);
        return;
    }
    const int available = std::max(0, width());
    if (available == m_elidedWidth)
        return;
    m_elidedWidth = available;
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, available));
}

} // namespace velmio
