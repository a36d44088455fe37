#pragma once

#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_image_source.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace velmio {

// What every row needs besides its message: names, the signed-in user, presence, where
// attachments live and where pictures come from.
struct TimelineContext {
    MemberNames names;
    std::optional<qint64> selfId;
    QSet<qint64> online;
    QSet<qint64> away;
    // The attachment's address; none without a current tenant (attachments are then not shown).
    std::function<QUrl(qint64 attachmentId)> attachmentUrl;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QPointer<TimelineImageSource> images;

    // The user's own display name for highlighting: the member name, else "自分".
    QString selfName() const;
    // Every member name, in id order so that highlighting is stable.
    QStringList memberNames() const;
};

} // namespace velmio
