#pragma once

#include <QCoroTask>
#include <QUrl>

namespace velmio {

// Opens an address in the user's web browser. Sign-in and the end-of-session page go
// through it; tests put a scripted browser in its place.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be started. Asynchronous because the launcher reports
    // a desktop without a working browser only when it exits.
    virtual QCoro::Task<bool> open(QUrl url) = 0;
};

} // namespace velmio
