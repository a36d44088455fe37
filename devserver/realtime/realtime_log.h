#pragma once

#include <QDebug>
#include <QString>

namespace velmio::devserver {

// One line per event on stderr under the realtime server's tag. Never pass auth signatures.
inline void logRealtime(const QString& message) {
    qInfo().noquote() << QStringLiteral("[PusherServer] ") + message;
}

} // namespace velmio::devserver
