#include "screens/chat/timeline/centered_label_painter.h"

#include "screens/chat/timeline/timeline_palette.h"

#include <QPainter>

namespace velmio {

void CenteredLabelPainter::paint(QPainter& painter, const QRect& rect, const QString& text,
                                 const Style& style, bool focused) {
    const auto& palette = TimelinePalette::standard();
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(palette.smallPixelSize + 1);
    font.setBold(style.label.has_value());
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int margin = 16;
    const int textWidth =
        qMin(metrics.horizontalAdvance(text), qMax(0, rect.width() - 2 * margin - 40));
    const QString shown = metrics.elidedText(text, Qt::ElideRight, textWidth);
    QRect label(0, 0, textWidth + 16, metrics.height() + 4);
    label.moveCenter(rect.center());
    const int y = rect.center().y();
    painter.setPen(QPen(style.rule, 1));
    painter.drawLine(rect.left() + margin, y, label.left() - 6, y);
    painter.drawLine(label.right() + 6, y, rect.right() - margin, y);
    if (style.label) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(*style.label);
        painter.drawRoundedRect(label, label.height() / 2.0, label.height() / 2.0);
    }
    painter.setPen(style.text);
    painter.drawText(label, Qt::AlignCenter, shown);
    if (focused) {
        painter.setPen(QPen(palette.focusFrame, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

} // namespace velmio
