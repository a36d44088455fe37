/*
 * Draws a label centred in a row between two horizontal rules, optionally on a rounded ground and
 * with a focus frame. fit decides the text that is shown and its width. paint then builds the
 * label box around that width and stops both rules short of it.
 */
#include "screens/chat/timeline/centered_label_painter.h"

#include "theme/app_theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace velmio {

namespace {

constexpr int margin = 16; // between the rules and the row's edges

} // namespace

CenteredLabelPainter::Fit CenteredLabelPainter::fit(const QString& text, const QFont& font,
                                                    int rowWidth) {
    // Measured in fractions and rounded up: a width rounded down makes eliding cut a text that
    // fits.
    const QFontMetricsF metrics(font);
    const int natural = qCeil(metrics.horizontalAdvance(text));
    // The room left keeps both margins plus 40 pixels for the rules, and is never negative: a
    // 300-pixel row leaves 228.
    const int room = qMax(0, rowWidth - 2 * margin - 40);
    if (natural <= room)
        return {text, natural};
    return {metrics.elidedText(text, Qt::ElideRight, room), room};
}

void CenteredLabelPainter::paint(QPainter& painter, const QRect& rect, const QString& text,
                                 const Style& style, bool focused) {
    const auto& palette = appTheme().timeline;
    painter.save();
    QFont font = painter.font();
    // paint measures with the font it actually draws with: one pixel above the small size, and
    // bold only when a ground is drawn. This keeps the fitted width equal to the drawn text.
    font.setPixelSize(palette.smallPixelSize + 1);
    font.setBold(style.label.has_value());
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const auto [shown, textWidth] = fit(text, font, rect.width());
    // The box adds 8 pixels of padding on each side of the text and 2 pixels above and below it.
    QRect label(0, 0, textWidth + 16, metrics.height() + 4);
    label.moveCenter(rect.center());
    const int y = rect.center().y();
    painter.setPen(QPen(style.rule, 1));
    // Each rule stops 6 pixels short of the label box.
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
    // The focus frame is inset by one pixel so its 2-pixel pen stays inside the row.
    if (focused) {
        painter.setPen(QPen(palette.focusFrame, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
    painter.restore();
}

} // namespace velmio
