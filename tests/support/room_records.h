#pragma once

#include "models/room.h"

#include <optional>

namespace velmio::test {

// Rooms as the list answers hold them, with only the fields a test looks at.

inline Room groupRoom(qint64 id, const QString& name, qint64 unread = 0) {
    Room r;
    r.id = id;
    r.type = QStringLiteral("group");
    r.name = name;
    r.unreadCount = unread;
    return r;
}

inline Room roomWithLevel(qint64 id, const QString& type, const QString& name,
                          std::optional<QString> level) {
    Room r;
    r.id = id;
    r.type = type;
    r.name = name;
    r.notifyLevel = std::move(level);
    return r;
}

} // namespace velmio::test
