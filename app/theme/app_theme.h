#pragma once

#include "theme/attachment_palette.h"
#include "theme/avatar_palette.h"
#include "theme/timeline_palette.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

class QApplication;

namespace velmio {

// Named text sizes. Each has a nominal point size on the body scale of 14; what is
// drawn is that size at the application's text scale (see `textScale`).
enum class TextRole {
    Micro,    // 10: version footer
    Caption,  // 11: section headers, addresses, e-mail, unread pills
    Small,    // 12: secondary lines
    Label,    // 13: hints
    Body,     // 14: the application font
    Title,    // 18: screen and card titles
    Heading,  // 20: welcome title
    Headline, // 22: the product name
    Display,  // 48: large illustrations drawn as text
};

// Light or dark: the two designed looks of the program.
enum class ThemeTone { Light, Dark };

// The desktop sidebar's palette (dark in both tones).
struct SidebarPalette {
    QColor background{0xFF1A1F21};
    QColor raised{0xFF2A3234};     // the search field, the scroll bar's handle
    QColor selected{0xFF2F383B};   // the selected row, a highlighted link, a hovered button
    QColor lifted{0xFF2A3142};     // a group row while it is dragged
    QColor liftShadow{0x0C000000}; // one ring of the dragged row's soft shadow
    QColor strongText{Qt::white};
    QColor text{0xFFB8C2C5};
    QColor secondaryText{0xFF95A4A8};
    QColor dimText{0xFF7A8C90};
};

// The program's theme: its colours and sizes, the widget palette and the style sheets
// built from them. Widgets take colours and sizes from here by name. The defaults are
// the light tone at 100 %; buildAppTheme makes the dark tone and the zoomed sizes.
struct AppTheme {
    ThemeTone tone = ThemeTone::Light;
    qreal zoom = 1.0; // the user's text zoom; the sizes below already include it

    QColor primary{0xFF3A4649};
    QColor onPrimary{Qt::white}; // text and icons of filled buttons
    QColor accent{0xFFC59B49};
    QColor onAccent{0xFF1A1F21}; // text and icons on a filled accent surface
    QColor textButton{0xFF8A6A2C};
    QColor surface{Qt::white};
    QColor onSurface{0xFF1A1F21};
    QColor pageBackground{0xFFF5F7F8};
    QColor topBar{0xFF1A1F21};
    QColor navigationIndicator{0xFFF6EAC9};
    QColor navigationSelected{0xFF815F26};
    QColor navigationOther{0xFF5C6E72};
    QColor snackBar{0xFF2A3234};
    QColor onSnackBar{Qt::white};
    QColor divider{0xFFE3E8EA};
    QColor sheetHandle{0xFFCAD2D5}; // the drag handle atop a bottom sheet
    QColor inputBorder{0xFFCAD2D5};
    QColor hint{0xFF5F6E73};
    QColor error{0xFFDC2626};
    QColor unread{0xFFDC2626}; // unread pills and update dots
    QColor onUnread{Qt::white};
    QColor unreadTint{0xFFFBF6EA}; // a tenant row with unread messages
    QColor logoBackground{0xFFEEF1F2};
    QColor focusRing{0xFFC59B49};
    QColor creamPage{0xFFFAF6EC};       // pages of their own outside the shell (the version check)
    QColor success{0xFF166534};         // "all is well" marks and text; a task ticked done
    QColor successTint{0xFFE8F3E9};     // the box behind them
    QColor accentTint{0xFFFBF3DE};      // a box that offers something (an update)
    QColor favoriteStar{0xFFF59E0B};    // the filled star of a favourite room
    QColor viewerBackground{Qt::black}; // the attachment viewer's page
    QColor viewerPanel{0xFF1E1E1E};     // the text preview's panel
    QColor onViewer{Qt::white};
    SidebarPalette sidebar;
    TimelinePalette timeline;
    AttachmentPalette attachments;
    AvatarPalette avatar;

    int cardRadius = 14;
    int tileRadius = 12;
    int controlRadius = 10;
    int fieldRadius = 8;
    int rowRadius = 6;
    int focusRingWidth = 2;
    int scrollBarWidth = 8;
    int rowHeight = 32;
    int iconSize = 16;

    // The interface face and its fallbacks, in order: the Japanese face (it covers Latin
    // too), then the emoji face. Naming them lets every script find its face at once
    // instead of walking the system's fallback chain for each size and weight.
    QStringList fontFamilies{QStringLiteral("Noto Sans CJK JP"),
                             QStringLiteral("Noto Color Emoji")};

    QPalette palette() const;
    // The application's style sheet.
    QString styleSheet() const;
    // The sidebar's own style sheet; it is set on the sidebar, whose children it styles.
    QString sidebarStyleSheet() const;

    // The application font at the size of `role`.
    QFont font(TextRole role, QFont::Weight weight = QFont::Normal) const;
    static qreal nominalSize(TextRole role);
};

// The theme of `tone` with every size at `zoom` (1.0 is 100 %).
AppTheme buildAppTheme(ThemeTone tone = ThemeTone::Light, qreal zoom = 1.0);

// The theme in force: the one last applied, else the built one.
const AppTheme& appTheme();

// Every text is drawn at 15/14 of its nominal size: the application font (the body
// text, nominal 14) is the system font scaled by this factor and every other size is
// a proportion of it, so a larger or smaller system font scales all texts alike.
inline constexpr qreal textScale = 15.0 / 14.0;
inline constexpr qreal bodyPoints = 14.0;

// The sidebar's fixed width in logical pixels.
inline constexpr int sidebarWidth = 260;

// The application font scaled for text of the given nominal point size.
QFont scaledFont(qreal nominalPoints, QFont::Weight weight = QFont::Normal);

// Applies palette, style sheet, the font faces and the text scale (with the theme's
// zoom) to the whole application, then tells ThemeNotifier's followers. Applying it
// again does not compound the scale.
void applyAppTheme(QApplication& application, const AppTheme& theme);

} // namespace velmio
