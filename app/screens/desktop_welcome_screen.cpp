#include "screens/desktop_welcome_screen.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

DesktopWelcomeScreen::DesktopWelcomeScreen(const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("DesktopWelcomeScreen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* icon = new QLabel(QStringLiteral("💬"), this);
    icon->setFont(scaledFont(48));
    icon->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("ヴェルミオへようこそ"), this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    title->setFont(scaledFont(20, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(message.isEmpty() ? defaultMessage() : message, this);
    text->setObjectName(QStringLiteral("welcomeMessage"));
    text->setProperty("role", QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch();
}

} // namespace velmio
