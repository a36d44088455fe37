/*
 * Lays out a link preview card's text for a given card width. The site label is taken as is, the
 * title is wrapped to two bold lines and the description to three lines. The height of the text
 * column is then summed from each font's line spacing.
 */
#include "screens/chat/timeline/link_preview_text.h"

#include "screens/chat/timeline/elided_lines.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "theme/app_theme.h"

#include <QFontMetrics>
#include <QUrl>

namespace velmio {

QString linkPreviewSite(const LinkPreview& preview) {
    // An empty site name counts as missing. An invalid address gives an empty label, and that
    // label adds no height.
    if (preview.siteName && !preview.siteName->isEmpty())
        return *preview.siteName;
    const QUrl url(preview.url);
    return url.isValid() ? url.host() : QString();
}

LinkPreviewText linkPreviewText(const LinkPreview& preview, int maxCardWidth) {
    const auto& palette = appTheme().timeline;
    LinkPreviewText text;
    text.cardWidth = maxCardWidth;
    text.hasImage = preview.image && !preview.image->isEmpty();
    // The text column gives up the bar, 20 pixels of padding and, when there is an image, the
    // image plus a 10-pixel gap. It is never narrower than 20 pixels.
    text.textWidth = qMax(20, maxCardWidth - palette.barWidth - 20 -
                                  (text.hasImage ? palette.previewImage + 10 : 0));
    text.site = linkPreviewSite(preview);
    text.title =
        elidedLines(preview.title.value_or(QString()),
                    MessageRowLayout::font(palette.bodyPixelSize, true), text.textWidth, 2);
    text.description = elidedLines(preview.description.value_or(QString()),
                                   MessageRowLayout::font(13), text.textWidth, 3);
    const int small = QFontMetrics(MessageRowLayout::font(palette.smallPixelSize)).lineSpacing();
    const int title =
        QFontMetrics(MessageRowLayout::font(palette.bodyPixelSize, true)).lineSpacing();
    const int description = QFontMetrics(MessageRowLayout::font(13)).lineSpacing();
    // The height adds the site line plus 2, each title line, 2 after a title, and each description
    // line. A site, two title lines and one description line give small + 2 + 2 × title + 2 +
    // description.
    text.height = (text.site.isEmpty() ? 0 : small + 2) + int(text.title.size()) * title +
                  (text.title.isEmpty() ? 0 : 2) + int(text.description.size()) * description;
    return text;
}

} // namespace velmio
