/*
 * Shows a page's title centred and muted across the whole screen.
 */
#include "screens/placeholder_screen.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

PlaceholderScreen::PlaceholderScreen(const QString& title, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("PlaceholderScreen"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("placeholderTitle"));
    label->setAlignment(Qt::AlignCenter);
    label->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(label);
}

} // namespace velmio
