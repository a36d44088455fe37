#include "widgets/unread_badge.h"

namespace velmio {

UnreadBadge::UnreadBadge(qint64 count, QWidget* parent)
    : QLabel(textFor(count), parent) {
    setObjectName(QStringLiteral("unreadBadge"));
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(20);
    setStyleSheet(QStringLiteral("background: #DC2626; color: white; border-radius: 9px;"
                                 " padding: 1px 6px; font-size: 11px; font-weight: 700;"));
}

QString UnreadBadge::textFor(qint64 count) {
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

} // namespace velmio
