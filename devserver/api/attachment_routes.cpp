/*
 * Tenant routes for a room's file list, one attachment's content and its deletion. Each handler
 * passes the room, or the attachment's room, through access::room before reading or changing
 * anything. So the caller must be a member of a room in their own tenant.
 */
#include "api/attachment_routes.h"

#include "api/api_context.h"
#include "api/attachment_files.h"
#include "api/message_views.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "store/stores.h"

#include <QJsonArray>

#include <QUrl>

namespace velmio::devserver {

void AttachmentRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    table.tenant(QStringLiteral("GET"), QStringLiteral("/rooms/{roomId:int}/files"),
                 [this](R& r, const C& c) { return files(r, c); });
    table.tenant(QStringLiteral("GET"), QStringLiteral("/attachments/{attachmentId:int}"),
                 [this](R& r, const C& c) { return content(r, c); });
    table.tenant(QStringLiteral("DELETE"), QStringLiteral("/attachments/{attachmentId:int}"),
                 [this](R& r, const C& c) { return remove(r, c); });
}

HttpReply AttachmentRoutes::files(HttpRequest& request, const TenantCaller& caller) {
    // The room check comes first, so a non-member gets 403 instead of the list.
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const MessageViews views(context_);
    QJsonArray list;
    for (const AttachmentRecord& a : context_.stores.attachments.ofRoom(access.room.id))
        list.append(views.attachment(a));
    return HttpReply::json({{QStringLiteral("files"), list}});
}

HttpReply AttachmentRoutes::content(HttpRequest& request, const TenantCaller& caller) {
    const auto attachment =
        context_.stores.attachments.byId(request.id(QStringLiteral("attachmentId")));
    if (!attachment)
        throw HttpError::notFound(QStringLiteral("ファイルが見つかりません。"));
    // Runs only for its throw: an attachment in another tenant's room answers 404, and one in a
    // room the caller is not in answers 403.
    access::room(context_, caller, attachment->roomId);
    HttpReply reply = HttpReply::bytes(AttachmentFiles(context_).read(attachment->storedName),
                                       attachment->mimeType.toLatin1());
    // The stored name is only ever sent percent-encoded (RFC 6266), never as a raw header value.
    reply.addHeader("Content-Disposition", "inline; filename*=UTF-8''" +
                                               QUrl::toPercentEncoding(attachment->originalName));
    reply.addHeader("X-Content-Type-Options", "nosniff");
    // Uploaded HTML or SVG must not run as a page of this origin (the sign-in lives here).
    reply.addHeader("Content-Security-Policy", "sandbox");
    return reply;
}

HttpReply AttachmentRoutes::remove(HttpRequest& request, const TenantCaller& caller) {
    const auto attachment =
        context_.stores.attachments.byId(request.id(QStringLiteral("attachmentId")));
    if (!attachment)
        throw HttpError::notFound(QStringLiteral("ファイルが見つかりません。"));
    const RoomAccess access = access::room(context_, caller, attachment->roomId);
    // The uploader may always delete; anyone else needs an owner or admin membership in the room.
    if (attachment->uploaderId != caller.user.id && !access.mayManage())
        throw HttpError::forbidden(QStringLiteral("このファイルは削除できません。"));
    context_.stores.attachments.remove(attachment->id);
    AttachmentFiles(context_).remove(attachment->storedName);
    // When the attachment's message still exists, the room is notified with that message's view,
    // built after the removal.
    if (const auto message = context_.stores.messages.byId(attachment->messageId))
        context_.notifier.messageUpdated(access.room.id, MessageViews(context_).message(*message));
    return HttpReply::empty();
}

} // namespace velmio::devserver
