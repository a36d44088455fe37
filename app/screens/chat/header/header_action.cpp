/*
 * Holds the plain label apart from the shown text, so a badge can be added or removed without
 * losing it. Enter and Return click the button.
 */
#include "screens/chat/header/header_action.h"

#include <QKeyEvent>

namespace velmio {

HeaderAction::HeaderAction(const QString& label, const QString& objectName, QWidget* parent)
    : QToolButton(parent)
    , m_label(label) {
    setObjectName(objectName);
    setText(label);
    setAccessibleName(label);
    setToolTip(label);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void HeaderAction::setBadge(std::optional<int> count) {
    // The count reads as part of the label: "メンバー 4", spoken with its unit.
    setText(count ? m_label + QStringLiteral("  ") + QString::number(*count) : m_label);
    setAccessibleName(count ? m_label + QStringLiteral(" (") + QString::number(*count) +
                                  QStringLiteral("人)")
                            : m_label);
}

void HeaderAction::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace velmio
