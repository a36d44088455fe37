#pragma once

#include "models/link_preview.h"

#include <QStringList>

namespace velmio {

// The lines of a link preview card laid out for one card width.
struct LinkPreviewText {
    int cardWidth = 0;
    int textWidth = 0;
    QString site;
    QStringList title;       // at most 2 lines
    QStringList description; // at most 3 lines
    int height = 0;          // of the text column
    bool hasImage = false;
};

// The site label: the site name, else the address's host, else "".
QString linkPreviewSite(const LinkPreview& preview);
LinkPreviewText linkPreviewText(const LinkPreview& preview, int maxCardWidth);

} // namespace velmio
