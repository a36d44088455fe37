#pragma once

#include <QString>
#include <QtGlobal>

namespace velmio::devserver {

// What a request head is allowed before its body is read: the body's largest size, or a
// refusal (status and message) when the head alone already fails the route's checks.
struct Admission {
    qint64 bodyLimit = 0;
    int status = 0; // 0: the body may be read
    QString message;
};

} // namespace velmio::devserver
