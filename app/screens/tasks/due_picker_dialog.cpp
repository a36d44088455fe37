/*
 * Builds a dialog that picks a due date and time: a calendar limited to DueDateRange::around(now)
 * and an HH:mm time editor, both starting at `now`. Callers read chosen() after the dialog is
 * accepted; it merges the two into a local-time QDateTime with zero seconds.
 */
#include "screens/tasks/due_picker_dialog.h"

#include "screens/tasks/task_rules.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace velmio {

DuePickerDialog::DuePickerDialog(QWidget* parent, const QDateTime& now)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DuePickerDialog"));
    setWindowTitle(QStringLiteral("期限"));
    auto* layout = new QVBoxLayout(this);
    // For any day D as `now`, the calendar allows D-1 through D+1825, with D itself selected.
    const DueDateRange range = DueDateRange::around(now);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("dueCalendar"));
    m_calendar->setAccessibleName(QStringLiteral("期限の日付"));
    m_calendar->setDateRange(range.first, range.last);
    m_calendar->setSelectedDate(now.date());
    layout->addWidget(m_calendar);
    auto* timeLabel = new QLabel(QStringLiteral("時刻"), this);
    layout->addWidget(timeLabel);
    // Seconds and milliseconds of `now` are dropped from the start value.
    m_time = new QTimeEdit(QTime(now.time().hour(), now.time().minute()), this);
    m_time->setObjectName(QStringLiteral("dueTime"));
    m_time->setAccessibleName(QStringLiteral("期限の時刻"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    timeLabel->setBuddy(m_time);
    layout->addWidget(m_time);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    // OK is the default button, so Enter accepts the dialog.
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts on the calendar so arrow keys move the date at once.
    m_calendar->setFocus();
}

QDateTime DuePickerDialog::chosen() const {
    const QTime time = m_time->time();
    // Rebuilding the time from hour and minute keeps seconds and milliseconds at zero whatever the
    // editor holds.
    return QDateTime(m_calendar->selectedDate(), QTime(time.hour(), time.minute()), Qt::LocalTime);
}

} // namespace velmio
