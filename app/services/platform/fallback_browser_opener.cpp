#include "services/platform/fallback_browser_opener.h"

#include "core/log.h"

namespace velmio {

FallbackBrowserOpener::FallbackBrowserOpener(std::unique_ptr<BrowserOpener> browser,
                                             std::function<void(const QUrl&)> showAddress)
    : m_browser(std::move(browser))
    , m_showAddress(std::move(showAddress)) {}

bool FallbackBrowserOpener::open(const QUrl& url) {
    if (m_browser && m_browser->open(url))
        return true;
    if (!m_showAddress)
        return false;
    LogTag("[AuthService]")(QStringLiteral("no browser could be started; the address is shown"));
    m_showAddress(url);
    return true;
}

} // namespace velmio
