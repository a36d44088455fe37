/*
 * Exposes the timeline view as an accessible list whose children are row interfaces, created on
 * demand and cached by row key. A factory installed once makes Qt build this interface for the
 * view. After its rows change, the view calls rowsReset so that interfaces of vanished rows are
 * deleted and readers reload; currentRowChanged announces focus. Cached interfaces are registered
 * with Qt and deleted by id when pruned or on destruction.
 */
#include "screens/chat/timeline/timeline_accessible.h"

#include "screens/chat/timeline/timeline_row_accessible.h"
#include "screens/chat/timeline/timeline_view.h"

namespace velmio {

namespace {

QAccessibleInterface* timelineFactory(const QString& className, QObject* object) {
    // Matches the view's class name; for any other object this factory returns null.
    if (className == QLatin1String("velmio::TimelineView") && object && object->isWidgetType())
        return new TimelineAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

TimelineAccessible::TimelineAccessible(QWidget* view)
    : QAccessibleWidget(view, QAccessible::List) {}

TimelineAccessible::~TimelineAccessible() {
    for (QAccessible::Id id : std::as_const(m_rows))
        QAccessible::deleteAccessibleInterface(id);
}

void TimelineAccessible::install() {
    // The static's initialiser runs only once, so repeated install calls add no second factory.
    static const bool installed = [] {
        QAccessible::installFactory(timelineFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

TimelineView* TimelineAccessible::view() const {
    return static_cast<TimelineView*>(widget());
}

void TimelineAccessible::rowsReset(TimelineView* view) {
    if (!QAccessible::isActive())
        return;
    if (auto* self = dynamic_cast<TimelineAccessible*>(QAccessible::queryAccessibleInterface(view)))
        self->prune();
    QAccessibleEvent event(view, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void TimelineAccessible::currentRowChanged(TimelineView* view, int index) {
    if (!QAccessible::isActive() || index < 0)
        return;
    QAccessibleEvent event(view, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void TimelineAccessible::prune() {
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (view()->indexOf(it.key()) >= 0) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_rows.erase(it);
    }
}

int TimelineAccessible::childCount() const {
    return view()->rowCount();
}

QAccessibleInterface* TimelineAccessible::child(int index) const {
    if (index < 0 || index >= view()->rowCount())
        return nullptr;
    const QString key = view()->rowAt(index).key();
    // If Qt no longer holds an interface for the cached id, a new one is registered under the key
    // in its place.
    if (const auto it = m_rows.constFind(key); it != m_rows.cend()) {
        if (QAccessibleInterface* existing = QAccessible::accessibleInterface(*it))
            return existing;
    }
    auto* row = new TimelineRowAccessible(view(), key);
    m_rows.insert(key, QAccessible::registerAccessibleInterface(row));
    return row;
}

int TimelineAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (const auto* row = dynamic_cast<const TimelineRowAccessible*>(child))
        return view()->indexOf(row->key());
    return -1;
}

QAccessibleInterface* TimelineAccessible::childAt(int x, int y) const {
    // Readers pass screen coordinates; hitAt works in viewport coordinates.
    const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const int index = view()->hitAt(point).row;
    return index >= 0 ? child(index) : nullptr;
}

QAccessibleInterface* TimelineAccessible::focusChild() const {
    // child's range check gives null for any index outside the rows.
    return view()->hasFocus() ? child(view()->currentRow()) : nullptr;
}

} // namespace velmio
