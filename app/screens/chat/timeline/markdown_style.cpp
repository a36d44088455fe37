/*
 * Fills the two MarkdownStyle presets from the current theme's timeline palette. quote() starts
 * from body() and then changes only what differs: text and code both take the smaller quote size,
 * links take the quote link colour, and links are turned off.
 */
#include "screens/chat/timeline/markdown_style.h"

#include "theme/app_theme.h"

namespace velmio {

MarkdownStyle MarkdownStyle::body() {
    const auto& palette = appTheme().timeline;
    MarkdownStyle style;
    style.pixelSize = palette.bodyPixelSize;
    style.codePixelSize = palette.codePixelSize;
    style.text = palette.text;
    style.bold = palette.boldText;
    style.link = palette.link;
    style.codeBackground = palette.codeBackground;
    style.tableBorder = palette.border;
    return style;
}

MarkdownStyle MarkdownStyle::quote() {
    const auto& palette = appTheme().timeline;
    MarkdownStyle style = body();
    style.pixelSize = palette.quotePixelSize;
    style.codePixelSize = palette.quotePixelSize;
    style.link = palette.quoteLink;
    style.linksActive = false;
    return style;
}

} // namespace velmio
