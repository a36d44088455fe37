#pragma once

#include <QWidget>

namespace velmio {

// What the router shows for a place it cannot open: the reason and a way home.
class RouteErrorScreen : public QWidget {
    Q_OBJECT
public:
    RouteErrorScreen(const QString& reason, const QString& homeLocation, QWidget* parent = nullptr);

    QString reason() const { return m_reason; }

Q_SIGNALS:
    void navigate(const QString& location);

private:
    QString m_reason;
};

} // namespace velmio
