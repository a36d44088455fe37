/*
 * Derives the signed-in user's display name and a member name list ordered by id from the
 * context's names.
 */
#include "screens/chat/timeline/timeline_context.h"

#include <algorithm>

namespace velmio {

QString TimelineContext::selfName() const {
    if (selfId && names.contains(*selfId))
        return names.value(*selfId);
    return QStringLiteral("自分");
}

QStringList TimelineContext::memberNames() const {
    QList<qint64> ids = names.keys();
    // Sorting the ids fixes the order, whatever order the container iterates in.
    std::sort(ids.begin(), ids.end());
    QStringList result;
    for (qint64 id : ids)
        result << names.value(id);
    return result;
}

} // namespace velmio
