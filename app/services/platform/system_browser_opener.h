#pragma once

#include "services/platform/browser_opener.h"

#include <QObject>

#include <chrono>

namespace velmio {

// The platform's default browser, through xdg-open.
class SystemBrowserOpener : public QObject, public BrowserOpener {
    Q_OBJECT
public:
    // xdg-open that fails (no browser set, none installed) exits within moments; one still
    // running after `settle` has handed the address to a browser that stays in front.
    explicit SystemBrowserOpener(std::chrono::milliseconds settle = std::chrono::seconds(3),
                                 QObject* parent = nullptr);

    // Only http and https addresses are handed to the browser.
    QCoro::Task<bool> open(QUrl url) override;

private:
    std::chrono::milliseconds m_settle;
};

} // namespace velmio
