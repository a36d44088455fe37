#pragma once

#include "routing/shell_frame.h"

#include <QPointer>

namespace velmio {

// The narrow layout below 800 logical pixels. For now it shows the routed page alone.
class HomeShell : public ShellFrame {
    Q_OBJECT
public:
    explicit HomeShell(QWidget* parent = nullptr);
    void setPage(QWidget* page) override;

private:
    QPointer<QWidget> m_page;
};

} // namespace velmio
