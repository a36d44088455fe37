#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

class QFont;
class QPainter;

namespace velmio {

// A small label centred between two horizontal rules (system lines, the unread divider).
class CenteredLabelPainter {
public:
    struct Style {
        QColor rule;
        QColor text;
        std::optional<QColor> label; // a rounded ground behind the text
    };
    // The text as drawn in a row of `rowWidth` (elided only when it does not fit) and the
    // width of its label's text.
    struct Fit {
        QString shown;
        int width = 0;
    };
    static Fit fit(const QString& text, const QFont& font, int rowWidth);

    static void paint(QPainter& painter, const QRect& rect, const QString& text, const Style& style,
                      bool focused);
};

} // namespace velmio
