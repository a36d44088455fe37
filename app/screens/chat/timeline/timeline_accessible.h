#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace velmio {

class TimelineView;

// The timeline for screen readers: a list whose items are the rows (TimelineRowAccessible),
// each named by its author, time and text.
class TimelineAccessible : public QAccessibleWidget {
public:
    explicit TimelineAccessible(QWidget* view);
    ~TimelineAccessible() override;

    // Registers the factory once per process.
    static void install();
    // The rows changed: drop the interfaces of rows that are gone and tell the readers.
    static void rowsReset(TimelineView* view);
    static void currentRowChanged(TimelineView* view, int index);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TimelineView* view() const;
    void prune();

    mutable QHash<QString, QAccessible::Id> m_rows; // by row key
};

} // namespace velmio
