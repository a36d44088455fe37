#pragma once

#include "routing/shell_frame.h"

#include <QPointer>

namespace velmio {

class ProviderContainer;

// The narrow layout below 800 logical pixels. For now it shows the routed page alone; the
// live data (subscriptions, list reloads, tenant refresh, badge) comes from the
// `LiveSyncService`, as for the desktop shell.
class HomeShell : public ShellFrame {
    Q_OBJECT
public:
    HomeShell(ProviderContainer& container, QWidget* parent = nullptr);
    void setPage(QWidget* page) override;

private:
    QPointer<QWidget> m_page;
};

} // namespace velmio
