// Every text colour of both tones against the grounds it is drawn on: at least 4.5:1, the
// contrast a reader with weak sight needs for body text.
#include "theme/app_theme.h"

#include <QTest>

#include <cmath>

using namespace velmio;

namespace {

// Relative luminance: each channel is linearised, then weighted 0.2126, 0.7152 and 0.0722 for red,
// green and blue; white gives 1.0 and black 0.0.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        // Channels at or below 0.03928 lie on the linear segment; above it the power curve
        // applies, so 0.5 becomes about 0.214.
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter luminance goes on top and each side gets 0.05, so argument order does not
    // matter; black on white gives 1.05/0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One text colour paired with the ground it is drawn on; name becomes the data row's tag.
struct TextOnGround {
    const char* name;
    QColor text;
    QColor ground;
};

// Every pairing that gets checked; a text colour or ground not listed here is never tested, in
// either tone.
QList<TextOnGround> textsOf(const AppTheme& t) {
    const SidebarPalette& s = t.sidebar;
    const TimelinePalette& l = t.timeline;
    return {
        {"body on surface", t.onSurface, t.surface},
        {"body on page", t.onSurface, t.pageBackground},
        {"filled button", t.onPrimary, t.primary},
        {"brand label on page", t.primary, t.pageBackground},
        {"accent surface", t.onAccent, t.accent},
        {"text button on surface", t.textButton, t.surface},
        {"text button on page", t.textButton, t.pageBackground},
        {"hint on surface", t.hint, t.surface},
        {"hint on page", t.hint, t.pageBackground},
        {"error on surface", t.error, t.surface},
        {"error on page", t.error, t.pageBackground},
        {"unread pill", t.onUnread, t.unread},
        {"selected tab", t.navigationSelected, t.navigationIndicator},
        {"other tab", t.navigationOther, t.surface},
        {"snack bar", t.onSnackBar, t.snackBar},
        {"success on surface", t.success, t.surface},
        {"success in its box", t.success, t.successTint},
        {"body on cream page", t.onSurface, t.creamPage},
        {"body in accent box", t.onSurface, t.accentTint},
        {"body on unread tint", t.onSurface, t.unreadTint},
        {"viewer", t.onViewer, t.viewerBackground},
        {"viewer panel", t.onViewer, t.viewerPanel},
        {"avatar initial", t.avatar.initial, t.avatar.background},
        {"sidebar strong", s.strongText, s.background},
        {"sidebar text", s.text, s.background},
        {"sidebar secondary", s.secondaryText, s.background},
        {"sidebar dim", s.dimText, s.background},
        {"sidebar search field", s.secondaryText, s.raised},
        {"sidebar selected row", s.text, s.selected},
        {"timeline body", l.text, l.rowBackground},
        {"timeline body hovered", l.text, l.rowHovered},
        {"timeline body pinned", l.text, l.pinnedBackground},
        {"timeline body jumped to", l.text, l.highlightBackground},
        {"timeline body selected", l.text, l.selection},
        {"timeline secondary", l.secondaryText, l.rowBackground},
        {"timeline secondary hovered", l.secondaryText, l.rowHovered},
        {"timeline secondary in a box", l.secondaryText, l.boxBackground},
        {"mention", l.boldText, l.rowBackground},
        {"mention hovered", l.boldText, l.rowHovered},
        {"link", l.link, l.rowBackground},
        {"link in a box", l.link, l.boxBackground},
        {"quote link", l.quoteLink, l.boxBackground},
        {"read count", l.readCount, l.rowBackground},
        {"read count hovered", l.readCount, l.rowHovered},
        {"danger", l.danger, l.rowBackground},
        {"unread divider", l.onAccent, l.accent},
        {"bot badge", l.onBotBadge, l.botBadge},
        {"reaction chip", l.chipText, l.chipBackground},
        {"code", l.text, l.codeBackground},
        {"quote", l.text, l.boxBackground},
        {"action bar", l.text, l.actionBar},
    };
}

} // namespace

class TestThemeContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyTextIsReadable_data() {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("ground");
        // Each pair is added once per tone and tagged "light: …" or "dark: …", so a failure names
        // both the tone and the pair.
        for (const ThemeTone tone : {ThemeTone::Light, ThemeTone::Dark}) {
            const char* toneName = tone == ThemeTone::Light ? "light" : "dark";
            for (const TextOnGround& pair : textsOf(buildAppTheme(tone)))
                QTest::addRow("%s: %s", toneName, pair.name) << pair.text << pair.ground;
        }
    }
    void everyTextIsReadable() {
        QFETCH(QColor, text);
        QFETCH(QColor, ground);
        const double ratio = contrast(text, ground);
        // On failure the message prints both colours and the ratio to two decimals, for example
        // "#777777 on #ffffff: 4.48:1".
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                              .arg(text.name(), ground.name())
                                              .arg(ratio, 0, 'f', 2)));
    }

    // Designed, not the light tone's colours turned around: the grounds are dark and the
    // brand's gold keeps its hue.
    void theDarkToneIsDark() {
        const AppTheme dark = buildAppTheme(ThemeTone::Dark);
        // A luminance below 0.05 is a very dark ground: #333333 is about 0.033.
        for (const QColor& ground : {dark.surface, dark.pageBackground, dark.timeline.rowBackground,
                                     dark.sidebar.background})
            QVERIFY(luminance(ground) < 0.05);
        // The dark accent's hue must be within 10 degrees of the default theme's; an achromatic
        // colour's hsvHue is -1.
        QVERIFY(std::abs(dark.accent.hsvHue() - AppTheme{}.accent.hsvHue()) < 10);
        // The palette's Window colour has to match the page background, so widgets that paint from
        // the palette match the style sheet.
        QVERIFY(dark.palette().color(QPalette::Window) == dark.pageBackground);
        QVERIFY(dark.styleSheet().contains(dark.surface.name()));
        // The default theme's style sheet carries no QScrollBar rule at all.
        QVERIFY(!AppTheme{}.styleSheet().contains(QStringLiteral("QScrollBar")));
    }
};

QTEST_MAIN(TestThemeContrast)
#include "test_theme_contrast.moc"
