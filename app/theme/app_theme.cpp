/*
 * Builds the program's theme values, turns them into a QPalette and Qt style sheets, and installs
 * them across the whole application. buildAppTheme starts from the light defaults, overwrites
 * colours for the dark tone, then multiplies the sizes that follow text by the zoom. One
 * function-local static holds the theme in force: appTheme reads it and applyAppTheme replaces it.
 * Before replacing it, applyAppTheme compares the new zoom with the old one, so that widgets
 * carrying their own font are rescaled by the ratio only. It then installs palette, style sheet
 * and font, and finally signals ThemeNotifier's followers to read the theme again.
 */
#include "theme/app_theme.h"

#include "theme/theme_notifier.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace velmio {

namespace {

// Style sheets take colours as "#rrggbb"; HexRgb drops any alpha, so a translucent colour is
// written as opaque.
QString hex(const QColor& color) {
    return color.name(QColor::HexRgb);
}

// Built on first use as the light tone at zoom 1.0, so appTheme() returns the defaults until
// applyAppTheme runs. applyAppTheme assigns into this same object, so references already handed
// out stay valid and see the new values.
AppTheme& themeInForce() {
    static AppTheme theme = buildAppTheme();
    return theme;
}

// `base` scaled by `factor`, whether the platform gave it in points or in pixels.
QFont scaled(QFont base, qreal factor) {
    // A platform font carries either a point size or a pixel size, and the unset one reads -1, so
    // these checks pick whichever is in use; if neither is positive the font comes back unchanged.
    // Pixel sizes are rounded and kept at least 1: 13 px × 15/14 = 13.93, which gives 14.
    if (base.pointSizeF() > 0)
        base.setPointSizeF(base.pointSizeF() * factor);
    else if (base.pixelSize() > 0)
        base.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    return base;
}

// Counts the widget and each ancestor: a top-level window is 1 and null is 0. applyAppTheme sorts
// by it so that parents come first.
int depthOf(const QWidget* widget) {
    int depth = 0;
    for (; widget; widget = widget->parentWidget())
        ++depth;
    return depth;
}

// Rounds to the nearest whole size and floors at 1, so no size collapses to 0: 32 at 1.25 gives
// 40, and 16 at 0.9 gives 14.4, which rounds to 14.
int zoomed(int size, qreal zoom) {
    return qMax(1, qRound(size * zoom));
}

// The sizes that follow the text: rows, avatars, icons and the timeline's type.
void applyZoom(AppTheme& theme, qreal zoom) {
    // Stored even at 1.0, because applyAppTheme divides the new zoom by the zoom of the theme in
    // force.
    theme.zoom = zoom;
    if (qFuzzyCompare(zoom, 1.0))
        return;
    // Only these ten sizes follow the zoom; radii, ring and scroll-bar widths, paddings, gaps and
    // maximum widths stay at their defaults. The fields are multiplied in place, so a second call
    // on the same theme would compound; buildAppTheme always passes a fresh default theme.
    theme.rowHeight = zoomed(theme.rowHeight, zoom);
    theme.iconSize = zoomed(theme.iconSize, zoom);
    TimelinePalette& t = theme.timeline;
    for (int* size : {&t.bodyPixelSize, &t.quotePixelSize, &t.codePixelSize, &t.smallPixelSize,
                      &t.avatarSize, &t.previewImage, &t.fileIcon, &t.actionButton})
        *size = zoomed(*size, zoom);
}

// Designed for a dark desktop rather than inverted: raised surfaces are lighter than the
// page, the brand's gold is lifted so it reads as text, and filled controls keep dark text.
void applyDarkColours(AppTheme& t) {
    // The tone set here is what palette() and styleSheet() test to pick their dark branches.
    // onSnackBar, unread, onUnread and the viewer colours are not overwritten, so both tones share
    // their defaults.
    t.tone = ThemeTone::Dark;
    t.primary = QColor(0xFFC9D3D6);
    t.onPrimary = QColor(0xFF141819);
    t.accent = QColor(0xFFD4AC5A);
    t.onAccent = QColor(0xFF1A1F21);
    t.textButton = QColor(0xFFE0BC6E);
    t.surface = QColor(0xFF22282A);
    t.onSurface = QColor(0xFFE6EBEC);
    t.pageBackground = QColor(0xFF181C1E);
    t.topBar = QColor(0xFF111416);
    t.navigationIndicator = QColor(0xFF4A3D22);
    t.navigationSelected = QColor(0xFFF0CF86);
    t.navigationOther = QColor(0xFFA3B1B5);
    t.snackBar = QColor(0xFF3A4447);
    t.divider = QColor(0xFF343D40);
    t.sheetHandle = QColor(0xFF4A5558);
    t.inputBorder = QColor(0xFF4A5558);
    t.hint = QColor(0xFF9AA8AC);
    t.error = QColor(0xFFF87171);
    t.unreadTint = QColor(0xFF2E2A1F);
    t.logoBackground = QColor(0xFF2A3134);
    t.focusRing = QColor(0xFFE0BC6E);
    t.creamPage = QColor(0xFF1E1C17);
    t.success = QColor(0xFF4ADE80);
    t.successTint = QColor(0xFF1A2E22);
    t.accentTint = QColor(0xFF2E2919);
    t.favoriteStar = QColor(0xFFFBBF24);

    // Only three sidebar colours change here; its text colours, lifted and liftShadow keep the
    // values shared by both tones.
    SidebarPalette& s = t.sidebar;
    s.background = QColor(0xFF131719);
    s.raised = QColor(0xFF252C2E);
    s.selected = QColor(0xFF2C3538);

    TimelinePalette& l = t.timeline;
    l.rowBackground = QColor(0xFF1E2325);
    l.rowHovered = QColor(0xFF262C2E);
    l.pinnedBackground = QColor(0xFF2E2A1F);
    l.pinnedBar = QColor(0xFFD4AC5A);
    l.highlightBackground = QColor(0xFF3A3320);
    l.focusFrame = QColor(0xFFE0BC6E);
    l.selection = QColor(0xFF4A3D22);
    l.text = QColor(0xFFE6EBEC);
    l.secondaryText = QColor(0xFF9AA8AC);
    l.boldText = QColor(0xFFF0CF86);
    l.link = QColor(0xFF8AB4FF);
    l.quoteLink = QColor(0xFFF0CF86);
    l.readCount = QColor(0xFF4ADE80);
    l.danger = QColor(0xFFF87171);
    l.accent = QColor(0xFFD4AC5A);
    l.onAccent = QColor(0xFF1A1F21);
    l.codeBackground = QColor(0xFF2A3033);
    l.boxBackground = QColor(0xFF262C2F);
    l.border = QColor(0xFF363F42);
    l.botBadge = QColor(0xFFB8C7CB);
    l.onBotBadge = QColor(0xFF1A1F21);
    l.chipBackground = QColor(0xFF2A3033);
    l.chipText = QColor(0xFFD5DDDF);
    l.pollVoted = QColor(0xFFD4AC5A);
    l.pollNotVoted = QColor(0xFF5C6A6E);
    l.brokenImage = QColor(0xFF3A4245);
    l.progressBox = QColor(0xFF2A3033);
    l.actionBar = QColor(0xFF2A3033);
    l.systemRule = QColor(0xFF363F42);

    AttachmentPalette& a = t.attachments;
    // Each pair is {tile background, icon colour}, in the field order of AttachmentTileColors.
    a.image = {QColor(0xFF12302A), QColor(0xFF34D399)};
    a.video = {QColor(0xFF2A2340), QColor(0xFFA78BFA)};
    a.audio = {QColor(0xFF3A1F3F), QColor(0xFFE879F9)};
    a.pdf = {QColor(0xFF3A1F1F), QColor(0xFFF87171)};
    a.archive = {QColor(0xFF3A3318), QColor(0xFFFACC15)};
    a.spreadsheet = {QColor(0xFF17301F), QColor(0xFF4ADE80)};
    a.text = {QColor(0xFF262E36), QColor(0xFFCBD5E1)};
    a.code = {QColor(0xFF1A2A40), QColor(0xFF60A5FA)};
    a.file = {QColor(0xFF2E3639), QColor(0xFFA3B1B5)};

    // online and away are not set, so the presence dots keep the same colours in both tones.
    t.avatar.background = QColor(0xFF4A5558);
    t.avatar.initial = QColor(0xFFE6EBEC);
    t.avatar.ring = QColor(0xFF1E2325);
}

} // namespace

// Starts from a default AppTheme on every call, so the zoom multiplies the base sizes exactly
// once. For the light tone only error changes.
AppTheme buildAppTheme(ThemeTone tone, qreal zoom) {
    AppTheme theme;
    if (tone == ThemeTone::Dark)
        applyDarkColours(theme);
    else
        theme.error = QColor(0xFFD02020); // a shade deeper, so that it reads on the page ground
    applyZoom(theme, zoom);
    return theme;
}

const AppTheme& appTheme() {
    return themeInForce();
}

// Maps the theme's roles onto QPalette roles for widgets the style sheet does not reach.
QPalette AppTheme::palette() const {
    QPalette p;
    // setColor without a group sets the colour in every group (Active, Inactive, Disabled), so the
    // Disabled overrides at the end must follow these calls or they would be overwritten.
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, surface);
    p.setColor(QPalette::AlternateBase, pageBackground);
    p.setColor(QPalette::Text, onSurface);
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, primary);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, onAccent);
    p.setColor(QPalette::PlaceholderText, hint);
    p.setColor(QPalette::Link, textButton);
    p.setColor(QPalette::ToolTipBase, snackBar);
    p.setColor(QPalette::ToolTipText, onSnackBar);
    p.setColor(QPalette::BrightText, onSurface);
    // Frames, scroll bars and menus of the style are shaded from these.
    const bool dark = tone == ThemeTone::Dark;
    // On the dark tone the style's bevel shades come from the surface and page colours:
    // lighter(130) is 30 % brighter and darker(130) is darker by the same factor. The light tone
    // takes existing theme colours instead.
    p.setColor(QPalette::Light, dark ? surface.lighter(130) : QColor(Qt::white));
    p.setColor(QPalette::Midlight, dark ? surface.lighter(115) : divider);
    p.setColor(QPalette::Mid, inputBorder);
    p.setColor(QPalette::Dark, dark ? pageBackground.darker(130) : hint);
    p.setColor(QPalette::Shadow, dark ? QColor(Qt::black) : hint.darker(150));
    p.setColor(QPalette::Disabled, QPalette::Text, hint);
    p.setColor(QPalette::Disabled, QPalette::WindowText, hint);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, hint);
    return p;
}

namespace {

// The style's own scroll bars are drawn light; on the dark tone they get a quiet handle.
QString darkScrollBars(const AppTheme& theme) {
    // %1 is the bar's thickness and %2 half of it, so a handle 8 px wide gets 4 px corners and
    // fully round ends. %3 and %4 are the handle's normal and hover colours. The add and sub lines
    // are sized to zero, which removes the arrow buttons.
    return QStringLiteral(R"(
QScrollBar:vertical { background: transparent; width: %1px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: %1px; margin: 0; border: none; }
QScrollBar::handle { background: %3; border-radius: %2px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:hover { background: %4; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
)")
        .arg(theme.scrollBarWidth)
        .arg(theme.scrollBarWidth / 2)
        .arg(hex(theme.inputBorder), hex(theme.hint));
}

} // namespace

// Buttons keep a transparent border of the focus ring's width, so that the ring
// shows on focus without moving anything.
QString AppTheme::styleSheet() const {
    // Each .arg fills the lowest-numbered markers still left, so the order of the chain is the
    // numbering: primary %1, textButton %2, accent %3, divider %4, controlRadius %5, inputBorder
    // %6, hint %7, cardRadius %8, error %9, focusRingWidth %10, focusRing %11, onPrimary %12,
    // surface %13, onSurface %14. A new marker needs its argument inserted at the matching place
    // in the chain.
    return QStringLiteral(R"(
QPushButton[role="filled"] { background: %1; color: %12; border: %10px solid transparent; border-radius: %5px; padding: 7px 16px; font-weight: 600; }
QPushButton[role="filled"]:disabled { background: %6; color: %7; }
QPushButton[role="outlined"] { background: transparent; color: %1; border: 1px solid %6; border-radius: %5px; padding: 8px 16px; }
QPushButton[role="text"] { background: transparent; color: %2; border: %10px solid transparent; border-radius: %5px; padding: 4px 8px; }
QPushButton[role="filled"]:focus, QPushButton[role="text"]:focus { border-color: %11; }
QPushButton[role="outlined"]:focus { border-color: %11; }
QLineEdit, QTextEdit, QPlainTextEdit { background: %13; color: %14; border: 1px solid %6; border-radius: %5px; padding: 6px 8px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border: 1.5px solid %3; }
QFrame[role="card"] { background: %13; border: 1px solid %4; border-radius: %8px; }
QLabel[role="error"] { color: %9; }
QLabel[role="muted"] { color: %7; }
QLabel[role="brand"] { color: %1; }
QLabel[role="accent"] { color: %3; }
QProgressBar { border: none; background: transparent; }
QProgressBar::chunk { background: %3; }
)")
               .arg(hex(primary), hex(textButton), hex(accent), hex(divider))
               .arg(controlRadius)
               .arg(hex(inputBorder), hex(hint))
               .arg(cardRadius)
               .arg(hex(error))
               .arg(focusRingWidth)
               .arg(hex(focusRing), hex(onPrimary), hex(surface), hex(onSurface)) +
           (tone == ThemeTone::Dark ? darkScrollBars(*this) : QString());
}

// Every rule is scoped by #Sidebar, so it reaches only a widget with that object name and its
// descendants. The chain gives %1 to %8 to background, text, strongText, secondaryText, dimText,
// raised, selected and focusRing. It then gives the scroll-bar width to %9, half of it to %10, the
// focus-ring width to %11, rowRadius to %12, fieldRadius to %13 and accent to %14. Labels pick
// their colour from a "tone" property.
QString AppTheme::sidebarStyleSheet() const {
    const SidebarPalette& s = sidebar;
    return QStringLiteral(R"(
#Sidebar { background: %1; }
#Sidebar QLabel { color: %2; background: transparent; }
#Sidebar QLabel[tone="strong"] { color: %3; }
#Sidebar QLabel[tone="secondary"] { color: %4; }
#Sidebar QLabel[tone="dim"] { color: %5; }
#Sidebar QScrollArea, #Sidebar #sidebarList { background: transparent; border: none; }
#Sidebar QScrollBar:vertical { background: transparent; width: %9px; margin: 0; border: none; }
#Sidebar QScrollBar::handle:vertical { background: %6; border-radius: %10px; min-height: 24px; }
#Sidebar QScrollBar::handle:vertical:hover { background: %5; }
#Sidebar QScrollBar::add-line:vertical, #Sidebar QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
#Sidebar QScrollBar::add-page:vertical, #Sidebar QScrollBar::sub-page:vertical { background: none; }
#Sidebar QToolButton { background: transparent; color: %2; border: %11px solid transparent; border-radius: %12px; padding: 2px; }
#Sidebar QToolButton:hover { background: %7; }
#Sidebar QToolButton:pressed { background: %6; }
#Sidebar QToolButton:focus { border-color: %8; }
#Sidebar QPushButton#searchInput, #Sidebar QPushButton#shortcutHelpButton { color: %4; background: %6; border: %11px solid transparent; border-radius: %13px; padding: 5px 8px; }
#Sidebar QPushButton#searchInput { text-align: left; }
#Sidebar QPushButton#searchInput:hover, #Sidebar QPushButton#shortcutHelpButton:hover { background: %7; }
#Sidebar QPushButton#searchInput:focus, #Sidebar QPushButton#shortcutHelpButton:focus { border-color: %8; }
#Sidebar QProgressBar { border: none; background: transparent; }
#Sidebar QProgressBar::chunk { background: %14; }
)")
        .arg(hex(s.background), hex(s.text), hex(s.strongText), hex(s.secondaryText),
             hex(s.dimText), hex(s.raised), hex(s.selected), hex(focusRing))
        .arg(scrollBarWidth)
        .arg(scrollBarWidth / 2)
        .arg(focusRingWidth)
        .arg(rowRadius)
        .arg(fieldRadius)
        .arg(hex(accent));
}

// Fixed sizes on the body scale, independent of zoom; the zoom reaches them through the
// application font. The return after the switch covers a value outside the enum, such as an
// integer cast to TextRole.
qreal AppTheme::nominalSize(TextRole role) {
    switch (role) {
    case TextRole::Micro:
        return 10;
    case TextRole::Caption:
        return 11;
    case TextRole::Small:
        return 12;
    case TextRole::Label:
        return 13;
    case TextRole::Body:
        return bodyPoints;
    case TextRole::Title:
        return 18;
    case TextRole::Heading:
        return 20;
    case TextRole::Headline:
        return 22;
    case TextRole::Display:
        return 48;
    }
    return bodyPoints;
}

// Ignores this theme's zoom: the result follows whatever application font is installed, which
// already carries textScale and the zoom in force.
QFont AppTheme::font(TextRole role, QFont::Weight weight) const {
    return scaledFont(nominalSize(role), weight);
}

// Scales the application font by the role's share of the body size. With a 14 pt system font the
// application font is 15 pt, so Caption (11) comes out at 15 × 11/14 ≈ 11.79 pt. It reads
// QApplication::font(), so it reflects a new zoom only after applyAppTheme has set the font.
QFont scaledFont(qreal nominalPoints, QFont::Weight weight) {
    QFont font = scaled(QApplication::font(), nominalPoints / bodyPoints);
    font.setWeight(weight);
    return font;
}

void applyAppTheme(QApplication& application, const AppTheme& theme) {
    // Read before the theme in force is replaced at the assignment below, after which both zooms
    // would be equal. Going from 1.0 to 1.25 gives 1.25; going back gives 0.8.
    const qreal zoomChange = theme.zoom / themeInForce().zoom;
    // Widgets given a font of their own (a title, a caption) took it at the old zoom. Their
    // fonts are all read before any changes, so that a font one of them inherits from
    // another is scaled once.
    QList<std::pair<QPointer<QWidget>, QFont>> ownFonts;
    // A change of tone alone leaves the ratio at 1, and then no widget's own font is touched.
    if (!qFuzzyCompare(zoomChange, 1.0)) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget* widget : widgets) {
            // Only widgets whose font was set explicitly are collected. The others inherit the
            // application font and follow application.setFont below.
            if (widget->testAttribute(Qt::WA_SetFont))
                ownFonts.append({widget, widget->font()});
        }
        // Parents first: a parent's new font reaches its children, whose own fonts come after.
        std::ranges::sort(ownFonts, {}, [](const auto& entry) { return depthOf(entry.first); });
    }
    // This must come after the old zoom has been read and before the notification, so that
    // appTheme() already returns the new theme to followers.
    themeInForce() = theme;
    application.setPalette(theme.palette());
    application.setStyleSheet(theme.styleSheet());
    // From the platform's own font, so that a second call does not scale twice.
    QFont font =
        scaled(QFontDatabase::systemFont(QFontDatabase::GeneralFont), textScale * theme.zoom);
    // An empty list keeps the platform's own families.
    if (!theme.fontFamilies.isEmpty())
        font.setFamilies(theme.fontFamilies);
    application.setFont(font);
    for (const auto& [widget, own] : ownFonts) {
        // QPointer reads null for a widget destroyed since the list was taken; such entries are
        // skipped.
        if (widget)
            widget->setFont(scaled(own, zoomChange));
    }
    // Sent last, so followers read the new theme, palette, style sheet and font together.
    ThemeNotifier::instance().notify();
}

} // namespace velmio
