#pragma once

#include "models/chat_task.h"

#include <QDate>
#include <QDateTime>

namespace velmio {

// An open task whose due time has passed; a done one never is.
bool isOverdue(const ChatTask& task, const QDateTime& now = QDateTime::currentDateTime());

// The dates a due time may fall on: from yesterday to 1825 days (about five years) ahead.
struct DueDateRange {
    QDate first;
    QDate last;

    static DueDateRange around(const QDateTime& now);
};

} // namespace velmio
