/*
 * Draws an unread count as a pill sized to its bold caption text, with a spoken label for screen
 * readers and mouse events passing through. setCount updates the shown text, the accessible name
 * and the fixed size together, so the pill always fits its current text.
 */
#include "widgets/unread_badge.h"

#include "theme/app_theme.h"

#include <QPainter>

namespace velmio {

UnreadBadge::UnreadBadge(qint64 count, QWidget* parent)
    : QLabel(parent) {
    setObjectName(QStringLiteral("unreadBadge"));
    setFont(appTheme().font(TextRole::Caption, QFont::Bold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setCount(count);
}

void UnreadBadge::setCount(qint64 count) {
    m_count = count;
    setText(textFor(count));
    setAccessibleName(spokenText(count));
    // The size is taken after setText because sizeHint measures text().
    setFixedSize(sizeHint());
}

QString UnreadBadge::textFor(qint64 count) {
    // Counts from 100 up show "99+". Smaller counts, including zero, are printed as numbers.
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString UnreadBadge::spokenText(qint64 count) {
    return QStringLiteral("未読 %1 件").arg(count);
}

QSize UnreadBadge::sizeHint() const {
    const QFontMetrics metrics(font());
    const int height = metrics.height();
    // Padding is a third of the height on each side, and the width is at least the height. For
    // example, at height 15 a 4-pixel digit gives 14, which is raised to 15, so the badge is a
    // circle.
    const int width = metrics.horizontalAdvance(text()) + 2 * (height / 3);
    return {std::max(width, height), height};
}

QSize UnreadBadge::minimumSizeHint() const {
    return sizeHint();
}

void UnreadBadge::paintEvent(QPaintEvent*) {
    const AppTheme& theme = appTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.unread);
    // A corner radius of half the height rounds both ends fully.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setPen(theme.onUnread);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace velmio
