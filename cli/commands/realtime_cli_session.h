#pragma once

#include "services/realtime/realtime_service.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace velmio::cli {

class CliContext;

// A real-time connection for one command: the signed-in user (from "/api/mobile/auth/me")
// and channels authorised through the command's API client and its token. The server is
// the build's, or --realtime ws(s)://HOST:PORT.
struct RealtimeCliSession {
    std::unique_ptr<RealtimeService> realtime;
    qint64 userId = 0;
    QString userName;

    static inline const QString realtimeOption = QStringLiteral("realtime");

    static QCoro::Task<RealtimeCliSession> open(CliContext& context);
};

} // namespace velmio::cli
