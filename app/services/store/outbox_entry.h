#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmio {

// A message written while the server could not take it, waiting in the outbox to be sent.
struct OutboxEntry {
    qint64 localId = 0; // the outbox's own number, in writing order
    qint64 roomId = 0;
    QString body;
    std::optional<qint64> quotedId;
    QDateTime writtenAt;
    // A send went out whose answer never came: the server may have the message already.
    bool attempted = false;
    // Why the server refused it; it waits for the user's retry or discard meanwhile.
    std::optional<QString> error;

    bool isFailed() const { return error.has_value(); }
    bool operator==(const OutboxEntry&) const = default;
};

} // namespace velmio
