#pragma once

#include <QAccessibleInterface>
#include <QPointer>

namespace velmio {

class TimelineView;

// One row of the timeline for screen readers: a list item named by the row's text, whose
// actions are a press (select the row) and its menu.
class TimelineRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TimelineRowAccessible(TimelineView* view, QString key);

    const QString& key() const { return m_key; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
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
};

} // namespace velmio
