#pragma once

#include <QColor>

namespace velmio {

// The chat timeline's colours and sizes by role (AppTheme::timeline).
struct TimelinePalette {
    // Rows
    QColor rowBackground{0xFFFFFFFF};
    QColor rowHovered{0xFFFAFAFA}; // hovered or selected
    QColor pinnedBackground{0xFFFEF7E6};
    QColor pinnedBar{0xFFD4AC5A};
    QColor highlightBackground{0xFFFFF4C7}; // the row a jump brought into view
    QColor focusFrame{0xFFC59B49};
    QColor selection{0xFFF6EAC9};

    // Text
    QColor text{0xFF1A1F21};
    QColor secondaryText{0xFF5F6E73};
    QColor boldText{0xFF815F26}; // bold and highlighted mentions
    QColor link{0xFF1D4ED8};
    QColor quoteLink{0xFF815F26};
    QColor readCount{0xFF15803D};
    QColor danger{0xFFDC2626};

    // Blocks
    QColor accent{0xFFC59B49};   // gold: quote bars, pins, the unread divider
    QColor onAccent{0xFF1A1F21}; // the unread divider's label, a voted poll's tick
    QColor codeBackground{0xFFF1F3F4};
    QColor boxBackground{0xFFF3F5F6}; // quotes, previews, polls
    QColor border{0xFFE3E8EA};
    QColor botBadge{0xFF3A4649};
    QColor onBotBadge{0xFFFFFFFF};
    QColor chipBackground{0xFFF1F3F4};
    QColor chipText{0xFF3A4649};
    QColor pollVoted{0xFFC59B49};
    QColor pollNotVoted{0xFF9AA5A9};
    QColor brokenImage{0xFFD9DEE0};
    QColor progressBox{0xFFEEF1F2};
    QColor actionBar{0xFFFFFFFF};
    QColor systemRule{0xFFE3E8EA};

    // Sizes (logical pixels)
    int bodyPixelSize = 14;
    int quotePixelSize = 12;
    int codePixelSize = 13;
    int smallPixelSize = 11;
    int avatarSize = 38;
    int rowPadding = 8;
    int columnGap = 10;
    int blockGap = 6;
    int barWidth = 3;
    int pinnedBarWidth = 2;
    int codeRadius = 6;
    int boxRadius = 8;
    int previewMaxWidth = 520;
    int previewImage = 72;
    int fileCardMaxWidth = 480;
    int fileIcon = 40;
    int imageMaxWidth = 360;
    int imageMaxHeight = 320;
    int imageProgressHeight = 160;
    int imageBrokenHeight = 120;
    int actionButton = 28;
};

} // namespace velmio
