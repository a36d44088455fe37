/*
 * Supplies PressableRow's accessible interface through a factory that is registered with
 * QAccessible. The interface reports a button with no children and falls back to the button's text
 * for its name. It mirrors the pressed state from isDown and lists a press action first, which
 * clicks the button.
 */
#include "widgets/pressable_row_accessible.h"

#include "widgets/pressable_row.h"

namespace velmio {

namespace {

QAccessibleInterface* pressableRowFactory(const QString& className, QObject* object) {
    // The match is on the exact, namespaced class name and on a widget object. Anything else gets
    // null from this factory.
    if (className == QLatin1String("velmio::PressableRow") && object && object->isWidgetType())
        return new PressableRowAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

PressableRowAccessible::PressableRowAccessible(QWidget* row)
    : QAccessibleWidget(row, QAccessible::Button) {}

void PressableRowAccessible::install() {
    // The lambda in the static local runs only once, so repeated calls register the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(pressableRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QString PressableRowAccessible::text(QAccessible::Text kind) const {
    QString text = QAccessibleWidget::text(kind);
    // An explicit accessible name wins. Only an empty name falls back to the button's text.
    if (kind == QAccessible::Name && text.isEmpty())
        text = static_cast<QAbstractButton*>(widget())->text();
    return text;
}

QAccessible::State PressableRowAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.pressed = static_cast<QAbstractButton*>(widget())->isDown();
    return state;
}

// Reporting no children keeps the row's inner labels and icons from being read separately.
int PressableRowAccessible::childCount() const {
    return 0;
}

QAccessibleInterface* PressableRowAccessible::child(int) const {
    return nullptr;
}

int PressableRowAccessible::indexOfChild(const QAccessibleInterface*) const {
    return -1;
}

QAccessibleInterface* PressableRowAccessible::childAt(int, int) const {
    return nullptr;
}

QStringList PressableRowAccessible::actionNames() const {
    // Press is listed ahead of the widget's own actions.
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

void PressableRowAccessible::doAction(const QString& actionName) {
    // Only the press name clicks. Every other name is handed to QAccessibleWidget.
    if (actionName == pressAction())
        static_cast<QAbstractButton*>(widget())->click();
    else
        QAccessibleWidget::doAction(actionName);
}

} // namespace velmio
