/*
 * Lays out a system message as a row of fixed height, drawing its text centred between rules in
 * the timeline palette's colours.
 */
#include "screens/chat/timeline/system_line_layout.h"

#include "screens/chat/timeline/centered_label_painter.h"
#include "theme/app_theme.h"

namespace velmio {

SystemLineLayout::SystemLineLayout(QString text)
    : m_text(std::move(text)) {}

int SystemLineLayout::measure(int) {
    // The same height at every width.
    return 32;
}

void SystemLineLayout::paint(QPainter& painter, const QRect& rect, const RowPaintState& state) {
    const auto& palette = appTheme().timeline;
    CenteredLabelPainter::Style style;
    style.rule = palette.systemRule;
    style.text = palette.secondaryText;
    // Only the focus flag reaches the painter; hover, selection and highlight are not drawn.
    CenteredLabelPainter::paint(painter, rect, m_text, style, state.focused);
}

} // namespace velmio
