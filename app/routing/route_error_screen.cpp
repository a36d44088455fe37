#include "routing/route_error_screen.h"

#include "theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

RouteErrorScreen::RouteErrorScreen(const QString& reason, const QString& homeLocation,
                                   QWidget* parent)
    : QWidget(parent)
    , m_reason(reason) {
    setObjectName(QStringLiteral("routeErrorScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(QStringLiteral("ページを表示できません"), this);
    title->setAlignment(Qt::AlignCenter);
    title->setFont(scaledFont(18, QFont::Bold));
    auto* text = new QLabel(reason, this);
    text->setObjectName(QStringLiteral("routeErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setProperty("role", QStringLiteral("muted"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* home = new QPushButton(QStringLiteral("ホームに戻る"), this);
    home->setObjectName(QStringLiteral("routeErrorHomeButton"));
    home->setAccessibleName(QStringLiteral("ホームに戻る"));
    home->setProperty("role", QStringLiteral("filled"));
    home->setDefault(true);
    connect(home, &QPushButton::clicked, this,
            [this, homeLocation] { Q_EMIT navigate(homeLocation); });
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addSpacing(12);
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch();
    setFocusProxy(home);
}

} // namespace velmio
