#pragma once

#include "server/clock.h"
#include "server/server_options.h"

#include <QString>
#include <QUrl>

namespace velmio::devserver {

class ChangeNotifier;
struct Stores;

// What every route handler reaches: the stores, the clock, the change notifier, the
// options and the base URL (known once the server listens).
struct ApiContext {
    Stores& stores;
    Clock& clock;
    ChangeNotifier& notifier;
    const ServerOptions& options;
    QUrl baseUrl;

    QString url(const QString& path) const { return baseUrl.toString() + path; }
    QString attachmentsDir() const { return options.dataDir + QStringLiteral("/attachments"); }
};

} // namespace velmio::devserver
