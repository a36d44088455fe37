#pragma once

#include <QAccessibleWidget>

namespace velmio {

// How screen readers see a PressableRow: a button with its accessible name (or its
// text), a press action and no children, so that decorative symbols and the parts
// already said in the name are not read again.
class PressableRowAccessible : public QAccessibleWidget {
public:
    explicit PressableRowAccessible(QWidget* row);

    // Makes every PressableRow use this interface; safe to call more than once.
    static void install();

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
};

} // namespace velmio
