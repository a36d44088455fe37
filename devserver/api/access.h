#pragma once

#include "store/message_store.h"
#include "store/room_store.h"
#include "store/tenant_store.h"
#include "store/user_store.h"

namespace velmio::devserver {

struct ApiContext;
struct HttpRequest;

// The signed-in user behind a request's bearer token.
struct Caller {
    UserRecord user;
    qint64 tokenId = 0;
};

// A caller inside one of their tenants.
struct TenantCaller : Caller {
    TenantRecord tenant;
    QString tenantRole;
};

// A room of the caller's tenant that the caller belongs to.
struct RoomAccess {
    RoomRecord room;
    RoomMemberRecord membership;

    bool mayManage() const {
        return membership.role == QLatin1String("owner") ||
               membership.role == QLatin1String("admin");
    }
    bool isOwner() const { return membership.role == QLatin1String("owner"); }
};

struct MessageAccess : RoomAccess {
    MessageRecord message;
};

namespace access {

// 401 for a missing, unknown or revoked token.
Caller authenticate(const HttpRequest& request, ApiContext& context);
// The checks a request head alone allows, before its body is read: the token (401), and on
// tenant routes the tenant (404, 403) and a room named in the path (404, 403). Changes
// nothing; the handler checks again.
void checkHead(const HttpRequest& request, ApiContext& context, bool tenantRoute);
// 404 for an unknown tenant code, 403 when the caller is not in the tenant.
TenantCaller enterTenant(const HttpRequest& request, ApiContext& context);
// 404 when the room does not exist in the tenant, 403 when the caller is not a member.
RoomAccess room(ApiContext& context, const TenantCaller& caller, qint64 roomId);
// The message's room must pass `room`; 404 for an unknown message.
MessageAccess message(ApiContext& context, const TenantCaller& caller, qint64 messageId);

} // namespace access
} // namespace velmio::devserver
