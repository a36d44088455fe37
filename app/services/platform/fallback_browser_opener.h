#pragma once

#include "services/platform/browser_opener.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace velmio {

// When no browser can be started, hands the address to `showAddress` (the login
// screen shows it for the user to open by hand) and reports success, so sign-in
// keeps waiting for the redirect within its time limit.
class FallbackBrowserOpener : public BrowserOpener {
public:
    FallbackBrowserOpener(std::unique_ptr<BrowserOpener> browser,
                          std::function<void(const QUrl&)> showAddress);
    QCoro::Task<bool> open(QUrl url) override;

private:
    std::unique_ptr<BrowserOpener> m_browser;
    std::function<void(const QUrl&)> m_showAddress;
};

} // namespace velmio
