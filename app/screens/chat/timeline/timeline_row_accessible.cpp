#include "screens/chat/timeline/timeline_row_accessible.h"

#include "screens/chat/timeline/row_controls.h"
#include "screens/chat/timeline/timeline_control_accessible.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QWidget>
#include <QWindow>

namespace velmio {

TimelineRowAccessible::TimelineRowAccessible(TimelineView* view, QString key)
    : m_view(view)
    , m_key(std::move(key)) {}

TimelineRowAccessible::~TimelineRowAccessible() {
    for (QAccessible::Id id : std::as_const(m_controls))
        QAccessible::deleteAccessibleInterface(id);
}

int TimelineRowAccessible::childCount() const {
    return m_view ? int(rowControls(*m_view, index()).size()) : 0;
}

QAccessibleInterface* TimelineRowAccessible::child(int i) const {
    if (!m_view)
        return nullptr;
    const QList<RowControl> controls = rowControls(*m_view, index());
    if (i < 0 || i >= controls.size())
        return nullptr;
    const TimelineHit& hit = controls.at(i).hit;
    const std::pair<int, int> id{int(hit.kind), hit.index};
    if (const auto it = m_controls.constFind(id); it != m_controls.cend()) {
        if (QAccessibleInterface* existing = QAccessible::accessibleInterface(*it))
            return existing;
    }
    auto* control = new TimelineControlAccessible(m_view, m_key, hit);
    m_controls.insert(id, QAccessible::registerAccessibleInterface(control));
    return control;
}

int TimelineRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* control = dynamic_cast<const TimelineControlAccessible*>(child);
    if (!control || !m_view)
        return -1;
    return indexOfControl(rowControls(*m_view, index()), control->hit());
}

QAccessibleInterface* TimelineRowAccessible::focusChild() const {
    if (!m_view || !m_view->hasFocus() || m_view->currentRow() != index())
        return nullptr;
    const int at = indexOfControl(rowControls(*m_view, index()), m_view->focusedControl());
    return at >= 0 ? child(at) : nullptr;
}

QAccessibleInterface* TimelineRowAccessible::childAt(int x, int y) const {
    if (!m_view)
        return nullptr;
    const QPoint point = m_view->viewport()->mapFromGlobal(QPoint(x, y));
    const QList<RowControl> controls = rowControls(*m_view, index());
    for (int i = 0; i < controls.size(); ++i) {
        if (controls.at(i).rect.contains(point))
            return child(i);
    }
    return nullptr;
}

int TimelineRowAccessible::index() const {
    return m_view ? m_view->indexOf(m_key) : -1;
}

bool TimelineRowAccessible::isValid() const {
    return index() >= 0;
}

QWindow* TimelineRowAccessible::window() const {
    return m_view ? m_view->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TimelineRowAccessible::parent() const {
    return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
}

QString TimelineRowAccessible::text(QAccessible::Text t) const {
    const int i = index();
    if (i < 0 || t != QAccessible::Name)
        return {};
    return m_view->layoutAt(i)->accessibleText();
}

QRect TimelineRowAccessible::rect() const {
    const int i = index();
    if (i < 0)
        return {};
    const QRect local = m_view->rowRect(i);
    return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State TimelineRowAccessible::state() const {
    QAccessible::State state;
    const int i = index();
    if (i < 0) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.selectable = true;
    state.focused = m_view->hasFocus() && m_view->currentRow() == i;
    state.selected = m_view->isSelected(m_key);
    state.offscreen = !m_view->isRowVisible(m_key);
    return state;
}

void* TimelineRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                : nullptr;
}

QStringList TimelineRowAccessible::actionNames() const {
    return {pressAction(), showMenuAction()};
}

void TimelineRowAccessible::doAction(const QString& actionName) {
    const int i = index();
    if (i < 0)
        return;
    m_view->setCurrentRow(i);
    if (actionName == pressAction())
        m_view->activate({TimelineHit::Kind::Row, i});
    else if (actionName == showMenuAction())
        m_view->showRowMenu(i);
}

QStringList TimelineRowAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == showMenuAction())
        return {QStringLiteral("Shift+F10")};
    if (actionName == pressAction())
        return {QStringLiteral("Space")};
    return {};
}

} // namespace velmio
