/*
 * Sizes, names and paints the new-messages divider row: a fixed height whatever the width, and a
 * centred label in the theme's accent colours, drawn with the focus state so a focused row is
 * painted as such.
 */
#include "screens/chat/timeline/unread_divider_layout.h"

#include "screens/chat/timeline/centered_label_painter.h"
#include "theme/app_theme.h"

namespace velmio {

int UnreadDividerLayout::measure(int) {
    return 30;
}

QString UnreadDividerLayout::accessibleText() const {
    return QStringLiteral("新しいメッセージ");
}

void UnreadDividerLayout::paint(QPainter& painter, const QRect& rect, const RowPaintState& state) {
    const auto& palette = appTheme().timeline;
    CenteredLabelPainter::Style style;
    style.rule = palette.accent;
    style.text = palette.onAccent;
    style.label = palette.accent;
    CenteredLabelPainter::paint(painter, rect, accessibleText(), style, state.focused);
}

} // namespace velmio
