#include "screens/chat/timeline/elided_lines.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace velmio {

// Breaks the text into lines with QTextLayout and keeps each line's trimmed slice. At the last
// allowed line, it takes all the remaining text, collapses its whitespace into single spaces and
// elides it to the width. Empty text, a width of zero or less, or a line count of zero or less
// gives no lines.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace velmio
