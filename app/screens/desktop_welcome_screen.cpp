/*
 * Builds a vertically centred placeholder: an accent chat icon, a heading and a muted,
 * word-wrapped message over the theme's surface colour.
 */
#include "screens/desktop_welcome_screen.h"

#include "theme/app_theme.h"
#include "widgets/icon_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

DesktopWelcomeScreen::DesktopWelcomeScreen(const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DesktopWelcomeScreen"));
    const AppTheme& theme = appTheme();
    // Without auto-fill the Window colour set in the palette below would not be painted.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, theme.surface);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    // This stretch and the one after the message keep the group in the vertical middle.
    layout->addStretch();
    // Decorative: the title says what the screen is.
    auto* icon = new IconView(VectorIcon::Chat, &AppTheme::accent, 56, this);
    auto* title = new QLabel(QStringLiteral("ヴェルミオへようこそ"), this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setFont(theme.font(TextRole::Heading, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    // An empty message falls back to defaultMessage(), so an explicitly empty string still shows
    // text.
    auto* text = new QLabel(message.isEmpty() ? defaultMessage() : message, this);
    text->setObjectName(QStringLiteral("welcomeMessage"));
    text->setProperty("role", QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
}

} // namespace velmio
