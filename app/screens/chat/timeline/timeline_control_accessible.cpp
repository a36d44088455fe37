#include "screens/chat/timeline/timeline_control_accessible.h"

#include "screens/chat/timeline/row_controls.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QWidget>
#include <QWindow>

namespace velmio {

TimelineControlAccessible::TimelineControlAccessible(TimelineView* view, QString rowKey,
                                                     TimelineHit hit)
    : m_view(view)
    , m_rowKey(std::move(rowKey))
    , m_hit(std::move(hit)) {}

std::optional<RowControl> TimelineControlAccessible::current() const {
    if (!m_view)
        return std::nullopt;
    for (const RowControl& control : rowControls(*m_view, m_view->indexOf(m_rowKey))) {
        if (control.hit.kind == m_hit.kind && control.hit.index == m_hit.index)
            return control;
    }
    return std::nullopt;
}

bool TimelineControlAccessible::isValid() const {
    return current().has_value();
}

QWindow* TimelineControlAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TimelineControlAccessible::parent() const {
    if (!m_view)
        return nullptr;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_view.data());
    return list ? list->child(m_view->indexOf(m_rowKey)) : nullptr;
}

QString TimelineControlAccessible::text(QAccessible::Text t) const {
    if (t != QAccessible::Name)
        return {};
    const auto control = current();
    return control ? control->name : QString();
}

QRect TimelineControlAccessible::rect() const {
    const auto control = current();
    if (!control)
        return {};
    return QRect(m_view->viewport()->mapToGlobal(control->rect.topLeft()), control->rect.size());
}

QAccessible::State TimelineControlAccessible::state() const {
    QAccessible::State state;
    const auto control = current();
    if (!control) {
        state.invalid = true;
        return state;
    }
    state.offscreen = !m_view->isRowVisible(m_rowKey);
    return state;
}

void* TimelineControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList TimelineControlAccessible::actionNames() const {
    return {pressAction()};
}

void TimelineControlAccessible::doAction(const QString& actionName) {
    const auto control = current();
    if (!control || actionName != pressAction())
        return;
    m_view->setCurrentRow(control->hit.row);
    m_view->activate(control->hit);
}

} // namespace velmio
