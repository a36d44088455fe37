#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace velmio {

// Runs a user's action; when it fails, `notify` gets `prefix` followed by what went wrong,
// but only while `owner` still exists (a screen closed meanwhile shows nothing).
QCoro::Task<> notifyOnFailure(QPointer<QObject> owner, QCoro::Task<> action, QString prefix,
                              std::function<void(const QString&)> notify);

} // namespace velmio
