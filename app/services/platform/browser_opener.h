#pragma once

#include <QUrl>

namespace velmio {

// Opens an address in the user's web browser. Sign-in and the end-of-session page go
// through it; tests put a scripted browser in its place.
class BrowserOpener {
public:
    virtual ~BrowserOpener() = default;
    // False when no browser could be started.
    virtual bool open(const QUrl& url) = 0;
};

} // namespace velmio
