#pragma once

#include "services/platform/browser_opener.h"

namespace velmio {

// The platform's default browser.
class SystemBrowserOpener : public BrowserOpener {
public:
    // Only http and https addresses are handed to the browser.
    bool open(const QUrl& url) override;
};

} // namespace velmio
