#pragma once

#include "screens/chat/timeline/row_controls.h"

#include <QAccessibleInterface>
#include <QPointer>

#include <optional>

namespace velmio {

class TimelineView;

// One control of a timeline row for screen readers: an action bar button, a quick reaction, a
// link, an attachment, a poll option, a reaction chip or the read count, named by what it does
// or says, pressed through the action interface (an attachment also downloads).
class TimelineControlAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `hit` names the control (its kind and index); its row is found again by `rowKey`.
    TimelineControlAccessible(TimelineView* view, QString rowKey, TimelineHit hit);

    const TimelineHit& hit() const { return m_hit; }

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
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QString localizedActionDescription(const QString& actionName) const override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    static QString downloadAction();

private:
    // The control as the row has it now; none once the row or the control is gone.
    std::optional<RowControl> current() const;

    QPointer<TimelineView> m_view;
    QString m_rowKey;
    TimelineHit m_hit; // kind and index; the row index is looked up anew
};

} // namespace velmio
