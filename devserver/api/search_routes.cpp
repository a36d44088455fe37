/*
 * Serves the tenant's message search and member look-up. Both read the q parameter through
 * searchText, then query the stores with the caller's tenant and user ids and cap the results.
 * Messages are capped at 50 by the store; users at 30, taken from up to 100 store matches after
 * filtering.
 */
#include "api/search_routes.h"

#include "api/api_context.h"
#include "api/json_compact.h"
#include "api/json_fields.h"
#include "api/message_views.h"
#include "api/room_views.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonArray>

namespace velmio::devserver {

namespace {

QString searchText(const HttpRequest& request) {
    // The text is trimmed before the 200-character limit is checked, so padding spaces don't
    // count, and an empty q passes.
    const QString text = request.queryValue(QStringLiteral("q")).trimmed();
    if (text.size() > 200)
        throw HttpError::unprocessable(QStringLiteral("q は 200 文字以内で指定してください。"));
    fields::rejectControlCharacters(text, QStringLiteral("q"));
    return text;
}

} // namespace

void SearchRoutes::install(RouteTable& table) {
    table.tenant(QStringLiteral("GET"), QStringLiteral("/search"),
                 [this](HttpRequest& r, const TenantCaller& c) { return messages(r, c); });
    table.tenant(QStringLiteral("GET"), QStringLiteral("/tenant-users/search"),
                 [this](HttpRequest& r, const TenantCaller& c) { return users(r, c); });
}

HttpReply SearchRoutes::messages(HttpRequest& request, const TenantCaller& caller) {
    const QString text = searchText(request);
    QJsonArray results;
    // An empty query skips the store and returns an empty list, with the empty query echoed back.
    if (!text.isEmpty()) {
        const MessageViews views(context_);
        for (const MessageRecord& m :
             context_.stores.messages.search(caller.tenant.id, caller.user.id, text, 50)) {
            QJsonObject result = views.message(m);
            const RoomRecord room = *context_.stores.rooms.byId(m.roomId);
            // Only messages from group rooms get a chat_room object with the room's id and name.
            if (room.type == QLatin1String("group"))
                result.insert(QStringLiteral("chat_room"),
                              withoutNulls({{QStringLiteral("id"), room.id},
                                            {QStringLiteral("name"), room.name}}));
            results.append(result);
        }
    }
    return HttpReply::json(
        {{QStringLiteral("query"), text}, {QStringLiteral("messages"), results}});
}

HttpReply SearchRoutes::users(HttpRequest& request, const TenantCaller& caller) {
    const QString text = searchText(request);
    qint64 excludeRoom = 0;
    if (request.hasQuery(QStringLiteral("exclude_room_id"))) {
        excludeRoom = fields::idFromText(request.queryValue(QStringLiteral("exclude_room_id")),
                                         QStringLiteral("exclude_room_id"));
        // The room to exclude is checked with access::room, as on any room route, before its
        // members are filtered out.
        access::room(context_, caller, excludeRoom);
    }
    const QString includeSelf = request.queryValue(QStringLiteral("include_self"));
    // Only "1" or "true" include the caller; any other value, or none, leaves them out.
    const bool withSelf = includeSelf == QLatin1String("1") || includeSelf == QLatin1String("true");
    const RoomViews views(context_);
    QJsonArray users;
    for (const TenantMember& member :
         context_.stores.tenants.searchMembers(caller.tenant.id, text, 100)) {
        if (member.userId == caller.user.id && !withSelf)
            continue;
        if (excludeRoom != 0 && context_.stores.rooms.membership(excludeRoom, member.userId))
            continue;
        users.append(withoutNulls(
            QJsonObject{{QStringLiteral("id"), member.userId},
                        {QStringLiteral("name"), member.name},
                        {QStringLiteral("email"), member.email},
                        {QStringLiteral("avatar_url"), views.avatarUrlOf(member.userId)}}));
        // Filtering happens after the store's 100-row limit, so fewer than 30 may come back even
        // when more members match. For example, 100 matches of which 80 are in the excluded room
        // yield at most 20.
        if (users.size() >= 30)
            break;
    }
    return HttpReply::json({{QStringLiteral("users"), users}});
}

} // namespace velmio::devserver
