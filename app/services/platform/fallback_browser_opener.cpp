/*
 * Tries the wrapped browser first; when there is none or it reports failure, the address goes to
 * the showAddress callback and the call still succeeds.
 */
#include "services/platform/fallback_browser_opener.h"

#include "core/log.h"

namespace velmio {

FallbackBrowserOpener::FallbackBrowserOpener(std::unique_ptr<BrowserOpener> browser,
                                             std::function<void(const QUrl&)> showAddress)
    : m_browser(std::move(browser))
    , m_showAddress(std::move(showAddress)) {}

QCoro::Task<bool> FallbackBrowserOpener::open(QUrl url) {
    // The owner (the container) outlives every sign-in, so `this` is still here afterwards.
    if (m_browser) {
        const bool opened = co_await m_browser->open(url);
        if (opened)
            co_return true;
    }
    // False only when no browser opened and no callback is there to show the address.
    if (!m_showAddress)
        co_return false;
    LogTag("[AuthService]")(QStringLiteral("no browser could be started; the address is shown"));
    m_showAddress(url);
    co_return true;
}

} // namespace velmio
