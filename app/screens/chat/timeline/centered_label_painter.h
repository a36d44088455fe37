#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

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
    static void paint(QPainter& painter, const QRect& rect, const QString& text, const Style& style,
                      bool focused);
};

} // namespace velmio
