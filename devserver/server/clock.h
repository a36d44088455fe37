#pragma once

#include <QDateTime>
#include <QString>

namespace velmio::devserver {

// The server's time source. Tests that link the core move it forward to expire codes.
class Clock {
public:
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(offsetSeconds_); }
    // ISO 8601 in UTC with milliseconds ("2024-05-01T09:00:00.000Z"); sorts as text.
    QString nowText() const { return format(now()); }
    void advance(qint64 seconds) { offsetSeconds_ += seconds; }

    static QString format(const QDateTime& time) {
        return time.toUTC().toString(Qt::ISODateWithMs);
    }

private:
    qint64 offsetSeconds_ = 0;
};

} // namespace velmio::devserver
