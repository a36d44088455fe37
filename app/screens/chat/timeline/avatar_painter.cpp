/*
 * Paints one avatar circle between save and restore. If there is a picture, it is clipped to the
 * circle; otherwise a filled circle gets a bold initial. A presence dot is then drawn on the lower
 * right when the user is online or away.
 */
#include "screens/chat/timeline/avatar_painter.h"

#include "widgets/user_avatar.h"

#include <QPainter>
#include <QPainterPath>

namespace velmio {

void AvatarPainter::paint(QPainter& painter, const QPointF& topLeft) const {
    const UserAvatar::Options defaults;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(topLeft, QSizeF(size, size));
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        painter.drawPixmap(circle, picture, QRectF(picture.rect()));
        painter.setClipping(false);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(defaults.background);
        painter.drawEllipse(circle);
        QFont font = painter.font();
        font.setBold(true);
        // The initial is 42% of the diameter, at least 1 pixel: a size of 38 gives 15 pixels.
        font.setPixelSize(qMax(1, int(size * 0.42)));
        painter.setFont(font);
        painter.setPen(defaults.textColor);
        painter.drawText(circle, Qt::AlignCenter, UserAvatar::initialFor(name, std::nullopt));
    }
    if (online || away) {
        const qreal dot = UserAvatar::dotDiameter(size);
        const qreal ring = UserAvatar::ringWidth(size);
        // The dot's square ends 1 pixel past the circle's bottom-right bound. When both flags are
        // set, the away colour wins.
        const QRectF dotRect(topLeft.x() + size + 1 - dot, topLeft.y() + size + 1 - dot, dot, dot);
        painter.setPen(QPen(defaults.ringColor, ring));
        painter.setBrush(away ? QColor(0xFFFBBF24) : QColor(0xFF22C55E));
        // Inset by half the ring width, so the stroke stays inside dotRect.
        painter.drawEllipse(dotRect.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }
    painter.restore();
}

} // namespace velmio
