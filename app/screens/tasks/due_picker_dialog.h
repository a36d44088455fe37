#pragma once

#include <QDateTime>
#include <QDialog>

class QCalendarWidget;
class QTimeEdit;

namespace velmio {

// Picks a due time: a calendar that offers only yesterday to 1825 days ahead (today first),
// then the hour and minute (now at first). The result is local time with zero seconds.
class DuePickerDialog : public QDialog {
    Q_OBJECT
public:
    explicit DuePickerDialog(QWidget* parent = nullptr,
                             const QDateTime& now = QDateTime::currentDateTime());

    QCalendarWidget* calendar() const { return m_calendar; }
    QTimeEdit* timeEdit() const { return m_time; }
    QDateTime chosen() const;

private:
    QCalendarWidget* m_calendar = nullptr;
    QTimeEdit* m_time = nullptr;
};

} // namespace velmio
