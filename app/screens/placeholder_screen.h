#pragma once

#include <QWidget>

namespace velmio {

// Stands in for a page whose screen is not part of this build yet.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(const QString& title, QWidget* parent = nullptr);
};

} // namespace velmio
