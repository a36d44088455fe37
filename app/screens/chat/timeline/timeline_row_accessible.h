#pragma once

#include <QAccessibleInterface>
#include <QHash>
#include <QPointer>

namespace velmio {

class TimelineView;

// One row of the timeline for screen readers: a list item named by the row's text, whose
// actions are a press (select the row) and its menu, and whose children are the row's buttons
// and reaction chips (TimelineControlAccessible).
class TimelineRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TimelineRowAccessible(TimelineView* view, QString key);
    ~TimelineRowAccessible() override;

    const QString& key() const { return m_key; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    int index() const;

    QPointer<TimelineView> m_view;
    QString m_key;
    // The controls' interfaces, by control kind and index, made on first use.
    mutable QHash<std::pair<int, int>, QAccessible::Id> m_controls;
};

} // namespace velmio
