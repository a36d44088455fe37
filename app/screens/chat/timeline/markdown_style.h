#pragma once

#include <QColor>
#include <QString>

namespace velmio {

// How one Markdown body is drawn: the message body, or the smaller quoted body.
struct MarkdownStyle {
    int pixelSize = 14;
    int codePixelSize = 13;
    QColor text{0xFF1A1F21};
    QColor bold{0xFF815F26};
    QColor link{0xFF1D4ED8};
    QColor code{0xFF1A1F21};
    QColor codeBackground{0xFFF1F3F4};
    QColor tableBorder{0xFFE3E8EA};
    bool linksActive = true; // quoted bodies draw links that do nothing
    // How plain text outside code is shown (shortcodes drawn as emoji); none: as it is.
    QString (*plainText)(const QString&) = nullptr;

    static MarkdownStyle body();
    static MarkdownStyle quote();
};

} // namespace velmio
