#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio {

// One candidate of the mention picker: a member of the room, or the everyone entry.
struct MentionMember {
    static constexpr qint64 everyoneId = -1;

    qint64 id = 0;
    QString name;
    std::optional<QString> avatarUrl;

    bool isEveryone() const { return id == everyoneId; }
    bool operator==(const MentionMember&) const = default;

    static MentionMember everyone() {
        return {everyoneId, QStringLiteral("channel (全員へ通知)"), std::nullopt};
    }
};

} // namespace velmio
