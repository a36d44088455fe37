#pragma once

#include "routing/shell_frame.h"

#include <QPointer>

#include <functional>

namespace velmio {

// Chooses the shell by the width it is given: the desktop shell from 800 logical
// pixels on, the narrow shell below. The routed page moves between them.
class AdaptiveHomeShell : public ShellFrame {
    Q_OBJECT
public:
    static constexpr int desktopBreakpoint = 800;
    using ShellFactory = std::function<ShellFrame*(QWidget* parent)>;

    AdaptiveHomeShell(ShellFactory desktop, ShellFactory narrow, QWidget* parent = nullptr);

    void setPage(QWidget* page) override;
    bool isDesktop() const { return m_desktop; }
    ShellFrame* currentShell() const { return m_shell; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int width);

    ShellFactory m_makeDesktop;
    ShellFactory m_makeNarrow;
    QPointer<ShellFrame> m_shell;
    QPointer<QWidget> m_page;
    bool m_desktop = true;
};

} // namespace velmio
