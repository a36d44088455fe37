#pragma once

#include "routing/shell_frame.h"
#include "widgets/bottom_sheet.h"

#include <QPointer>

#include <functional>

namespace velmio {

// Chooses the shell by the width it is given: the desktop shell from 800 logical
// pixels on, the narrow shell below. The routed page moves between them. With
// `alwaysNarrow` (people who tile their windows narrow) it keeps the narrow shell at
// any width.
class AdaptiveHomeShell : public ShellFrame {
    Q_OBJECT
public:
    static constexpr int desktopBreakpoint = 800;
    using ShellFactory = std::function<ShellFrame*(QWidget* parent)>;

    AdaptiveHomeShell(ShellFactory desktop, ShellFactory narrow, QWidget* parent = nullptr,
                      bool alwaysNarrow = false);

    // Whether a page shows the wide layout: the choice of the shell around it, or, outside
    // any shell, its window's width.
    static bool isWideAround(const QWidget* widget);
    // A sheet opened from `widget`: centred in the wide layout, from the bottom in the narrow.
    static SheetPlacement sheetPlacementAround(const QWidget* widget);

    void setPage(QWidget* page) override;
    bool isDesktop() const { return m_desktop; }
    ShellFrame* currentShell() const { return m_shell; }

Q_SIGNALS:
    // The shell was swapped for the other one.
    void layoutChanged(bool desktop);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(int width);
    bool wantsDesktop(int width) const;

    ShellFactory m_makeDesktop;
    ShellFactory m_makeNarrow;
    QPointer<ShellFrame> m_shell;
    QPointer<QWidget> m_page;
    bool m_desktop = true;
    bool m_alwaysNarrow = false;
};

} // namespace velmio
