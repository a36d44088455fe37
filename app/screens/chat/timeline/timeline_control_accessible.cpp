/*
 * Exposes one control inside a row to screen readers, identified by the row key and by the hit's
 * kind and index instead of a stored rect or row number. Every query rebuilds the row's controls
 * and looks the control up again. The interface therefore follows the row as it moves, and it
 * turns invalid once the row or the control is gone. Presses and downloads go back to the view's
 * activate and downloadAttachment.
 */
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
    // The row's present index comes from its key; m_hit's own row may be stale, which is why later
    // code reads control->hit.row.
    const QList<RowControl> controls = rowControls(*m_view, m_view->indexOf(m_rowKey));
    const int at = indexOfControl(controls, m_hit);
    return at < 0 ? std::nullopt : std::optional<RowControl>(controls.at(at));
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
    // The parent is the row's interface from the list, so the cached row object is shared.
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
    // The control's rect is in viewport coordinates, while readers expect screen coordinates.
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
    state.focusable = true; // the keyboard reaches the read count too, to hear it
    // The control counts as focused only while the view has focus, the view's focused control has
    // this kind and index, and the control's row is current.
    state.focused = m_view->hasFocus() && m_view->focusedControl().kind == m_hit.kind &&
                    m_view->focusedControl().index == m_hit.index &&
                    m_view->currentRow() == control->hit.row;
    state.checkable = control->checkable;
    state.checked = control->checked;
    return state;
}

QAccessible::Role TimelineControlAccessible::role() const {
    const auto control = current();
    return control ? control->role : QAccessible::Button;
}

QString TimelineControlAccessible::downloadAction() {
    return QStringLiteral("download");
}

void* TimelineControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    // Only the action interface is offered; any other interface type gets null.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList TimelineControlAccessible::actionNames() const {
    const auto control = current();
    if (!control || !control->pressable)
        return {};
    // Controls that cannot be pressed, such as the read count, offer no action; downloadable ones
    // add download after press.
    if (control->downloadable)
        return {pressAction(), downloadAction()};
    return {pressAction()};
}

QString TimelineControlAccessible::localizedActionDescription(const QString& actionName) const {
    if (actionName == downloadAction())
        return QStringLiteral("ダウンロード");
    return QAccessibleActionInterface::localizedActionDescription(actionName);
}

QStringList TimelineControlAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == pressAction())
        return {QStringLiteral("Enter")};
    return {};
}

void TimelineControlAccessible::doAction(const QString& actionName) {
    const auto control = current();
    if (!control || !control->pressable)
        return;
    // The control's row becomes current before acting, so the view's current row matches what was
    // pressed.
    m_view->setCurrentRow(control->hit.row);
    if (actionName == pressAction())
        m_view->activate(control->hit);
    else if (actionName == downloadAction() && control->downloadable)
        m_view->downloadAttachment(control->hit);
}

} // namespace velmio
