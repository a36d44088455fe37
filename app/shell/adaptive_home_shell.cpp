/*
 * Hosts one of two shell widgets and swaps them when its width crosses 800 pixels. The routed page
 * belongs to this widget and stays alive across the swap. setPage hands each page to whichever
 * shell is current. The static helpers let pages and sheets ask which layout surrounds them.
 */
#include "shell/adaptive_home_shell.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace velmio {

AdaptiveHomeShell::AdaptiveHomeShell(ShellFactory desktop, ShellFactory narrow, QWidget* parent,
                                     bool alwaysNarrow)
    : ShellFrame(parent)
    , m_makeDesktop(std::move(desktop))
    , m_makeNarrow(std::move(narrow))
    , m_alwaysNarrow(alwaysNarrow) {
    setObjectName(QStringLiteral("AdaptiveHomeShell"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Before its first layout this widget has no real width, so the parent's width decides
    // whenever there is a parent.
    m_desktop = wantsDesktop(parent ? parent->width() : width());
    m_shell = m_desktop ? m_makeDesktop(this) : m_makeNarrow(this);
    layout->addWidget(m_shell);
}

void AdaptiveHomeShell::setPage(QWidget* page) {
    // The replaced page is deleted later so it can finish the event that replaced it; setting the
    // same page again keeps it.
    if (m_page && m_page != page)
        m_page->deleteLater();
    m_page = page;
    if (m_shell)
        m_shell->setPage(page);
}

void AdaptiveHomeShell::resizeEvent(QResizeEvent* event) {
    ShellFrame::resizeEvent(event);
    choose(event->size().width());
}

void AdaptiveHomeShell::choose(int width) {
    const bool desktop = wantsDesktop(width);
    // A resize that stays on one side of the breakpoint does nothing, e.g. from 900 to 1200.
    if (desktop == m_desktop && m_shell)
        return;
    m_desktop = desktop;
    // The page survives the swap; the incoming shell starts before the outgoing one ends.
    if (m_page)
        m_page->setParent(this);
    ShellFrame* incoming = desktop ? m_makeDesktop(this) : m_makeNarrow(this);
    QPointer<ShellFrame> outgoing = m_shell;
    m_shell = incoming;
    layout()->addWidget(incoming);
    if (m_page)
        incoming->setPage(m_page);
    // Deleting the outgoing shell also deletes its children, which is why the page was moved to
    // this widget first.
    if (outgoing) {
        layout()->removeWidget(outgoing);
        delete outgoing.data();
    }
    Q_EMIT layoutChanged(desktop);
}

bool AdaptiveHomeShell::wantsDesktop(int width) const {
    // E.g. 799 gives narrow and 800 gives desktop; alwaysNarrow forces narrow at any width.
    return !m_alwaysNarrow && width >= desktopBreakpoint;
}

bool AdaptiveHomeShell::isWideAround(const QWidget* widget) {
    // The nearest enclosing adaptive shell decides; a null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (const auto* shell = qobject_cast<const AdaptiveHomeShell*>(w))
            return shell->isDesktop();
    return widget && widget->window()->width() >= desktopBreakpoint;
}

SheetPlacement AdaptiveHomeShell::sheetPlacementAround(const QWidget* widget) {
    return isWideAround(widget) ? SheetPlacement::Centred : SheetPlacement::Bottom;
}

} // namespace velmio
