#pragma once

#include <QWidget>

namespace velmio {

// The right pane's placeholder in a wide window: the sidebar already lists what
// the list screens would show.
class DesktopWelcomeScreen : public QWidget {
    Q_OBJECT
public:
    static QString defaultMessage() {
        return QStringLiteral("左のサイドバーから グループチャット / DM を選んでください");
    }

    explicit DesktopWelcomeScreen(const QString& message = defaultMessage(),
                                  QWidget* parent = nullptr);
};

} // namespace velmio
