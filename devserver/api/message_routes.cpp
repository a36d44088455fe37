/*
 * Serves a room's timeline over HTTP. Every handler first resolves access through access::room or
 * access::message, then reads input, then changes the stores, and only then sends realtime events,
 * so clients hear only of stored changes. Posting parses JSON or multipart through readPostForm,
 * stores the message via MessagePoster, writes attachment files and announces last. Deleting
 * recomputes unread counts only for members who had not read the message.
 */
#include "api/message_routes.h"

#include "api/api_context.h"
#include "api/attachment_files.h"
#include "api/json_fields.h"
#include "api/message_poster.h"
#include "api/message_views.h"
#include "events/change_notifier.h"
#include "server/http_error.h"
#include "server/multipart_parser.h"
#include "store/stores.h"

namespace velmio::devserver {

namespace {

struct Upload {
    QString name;
    QString mimeType;
    QByteArray data;
};

struct PostForm {
    QString body;
    std::optional<qint64> quotedId;
    QList<Upload> uploads;
};

// Chooses the parser by Content-Type: a JSON body carries only text and a quote, and anything else
// is parsed as multipart, which may carry files. For example, " Application/JSON; charset=utf-8"
// matches after trimming and lowercasing.
PostForm readPostForm(const HttpRequest& request) {
    const QByteArray type = request.header("Content-Type");
    PostForm form;
    if (type.trimmed().toLower().startsWith("application/json")) {
        const QJsonObject body = request.jsonBody();
        form.body = fields::optionalText(body, QStringLiteral("body"), MessageRoutes::maxBodyLength)
                        .value_or(QString());
        form.quotedId = fields::optionalId(body, QStringLiteral("quoted_message_id"));
        // The JSON path returns here, so the length, control-character and upload-count checks
        // below apply only to multipart forms; optionalText is given maxBodyLength for the JSON
        // body.
        return form;
    }
    for (const FormPart& part : parseMultipart(type, request.body)) {
        if (part.name == QLatin1String("body") && !part.isFile) {
            form.body = QString::fromUtf8(part.data).trimmed();
        } else if (part.name == QLatin1String("quoted_message_id") && !part.isFile) {
            form.quotedId = fields::idFromText(QString::fromUtf8(part.data), part.name);
        } else if (part.name == QLatin1String("attachments[]") && part.isFile) {
            AttachmentFiles::checkName(part.fileName);
            form.uploads.append({part.fileName, mimeTypeFor(part.fileName), part.data});
        } else {
            // Any other part is refused, including a file sent under a text name or text sent
            // under attachments[]; the echoed name is cut to 64 characters.
            throw HttpError::unprocessable(QStringLiteral("不明なフィールドです: ") +
                                           part.name.left(64));
        }
    }
    if (form.body.size() > MessageRoutes::maxBodyLength)
        throw HttpError::unprocessable(QStringLiteral("body が長すぎます。"));
    fields::rejectControlCharacters(form.body, QStringLiteral("body"));
    // The files are counted after all parts are parsed, so a form with 11 files fails as a whole.
    if (form.uploads.size() > 10)
        throw HttpError::unprocessable(QStringLiteral("添付ファイルは 10 個までです。"));
    return form;
}

} // namespace

void MessageRoutes::install(RouteTable& table) {
    using R = HttpRequest;
    using C = TenantCaller;
    const QString messages = QStringLiteral("/rooms/{roomId:int}/messages");
    const QString one = QStringLiteral("/messages/{messageId:int}");
    table.tenant(QStringLiteral("GET"), messages, [this](R& r, const C& c) { return page(r, c); });
    table.tenant(
        QStringLiteral("POST"), messages, [this](R& r, const C& c) { return post(r, c); },
        RouteOptions{maxUploadBytes, false});
    table.tenant(QStringLiteral("PATCH"), one, [this](R& r, const C& c) { return edit(r, c); });
    table.tenant(QStringLiteral("DELETE"), one, [this](R& r, const C& c) { return remove(r, c); });
}

HttpReply MessageRoutes::page(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    qint64 beforeId = 0;
    if (request.hasQuery(QStringLiteral("before_id")))
        beforeId = fields::idFromText(request.queryValue(QStringLiteral("before_id")),
                                      QStringLiteral("before_id"));
    // A limit query can lower the page size but never raise it: limit=200 gives min(50, 200) = 50,
    // and limit=20 gives 20.
    int limit = pageLimit;
    if (request.hasQuery(QStringLiteral("limit"))) {
        limit = static_cast<int>(std::min<qint64>(
            pageLimit, fields::idFromText(request.queryValue(QStringLiteral("limit")),
                                          QStringLiteral("limit"))));
    }
    const QList<MessageRecord> list =
        context_.stores.messages.page(access.room.id, beforeId, limit);
    // The page's first message is the probe for older messages and, when some exist, the before_id
    // cursor for the next request. An empty page reports has_more false.
    const bool hasMore =
        !list.isEmpty() && context_.stores.messages.hasOlder(access.room.id, list.first().id);
    return HttpReply::json(
        {{QStringLiteral("messages"), MessageViews(context_).messages(list)},
         {QStringLiteral("has_more"), hasMore},
         {QStringLiteral("before_id"), hasMore ? QJsonValue(list.first().id) : QJsonValue()}});
}

HttpReply MessageRoutes::post(HttpRequest& request, const TenantCaller& caller) {
    const RoomAccess access = access::room(context_, caller, request.id(QStringLiteral("roomId")));
    const PostForm form = readPostForm(request);
    if (form.body.isEmpty() && form.uploads.isEmpty())
        throw HttpError::unprocessable(QStringLiteral("本文か添付ファイルが必要です。"));
    // A quote must name a message in the same room; an unknown id and an id from another room both
    // get the same 422.
    if (form.quotedId) {
        const auto quoted = context_.stores.messages.byId(*form.quotedId);
        if (!quoted || quoted->roomId != access.room.id)
            throw HttpError::unprocessable(
                QStringLiteral("引用元のメッセージがこのルームにありません。"));
    }
    MessageRecord message;
    message.roomId = access.room.id;
    message.userId = caller.user.id;
    message.body = form.body;
    message.quotedMessageId = form.quotedId;
    MessagePoster poster(context_);
    poster.insert(message);

    AttachmentFiles files(context_);
    QStringList written;
    try {
        for (const Upload& upload : form.uploads) {
            // The id is 0 until the store assigns one; each file gets a newly generated stored
            // name, and upload.name is kept as the original name.
            AttachmentRecord record{
                0,           message.id,      access.room.id,     caller.user.id,
                upload.name, upload.mimeType, upload.data.size(), AttachmentFiles::newStoredName()};
            // The attachment row is stored before its file is written, and it carries the
            // message's creation time.
            context_.stores.attachments.insert(record, message.createdAt);
            files.write(record.storedName, upload.data);
            written.append(record.storedName);
        }
    } catch (...) {
        for (const QString& name : written)
            files.remove(name);
        throw;
    }
    // The poster's own reading position moves past the message it wrote.
    context_.stores.rooms.setLastRead(access.room.id, caller.user.id, message.id);
    // announce() runs after the attachments exist, so the returned and broadcast JSON list them.
    // It also leaves the author out when sending unread counts.
    return HttpReply::json({{QStringLiteral("message"), poster.announce(access.room, message.id)}},
                           201);
}

HttpReply MessageRoutes::edit(HttpRequest& request, const TenantCaller& caller) {
    const MessageAccess access =
        access::message(context_, caller, request.id(QStringLiteral("messageId")));
    if (access.message.userId != caller.user.id)
        throw HttpError::forbidden(QStringLiteral("自分のメッセージのみ編集できます。"));
    // Only type "normal" can be edited, so poll messages, whose body is the question, stay as they
    // are.
    if (access.message.type != QLatin1String("normal"))
        throw HttpError::unprocessable(QStringLiteral("このメッセージは編集できません。"));
    const QString body =
        fields::requiredText(request.jsonBody(), QStringLiteral("body"), maxBodyLength);
    context_.stores.messages.updateBody(access.message.id, body, context_.clock.nowText());
    const QJsonObject json =
        MessageViews(context_).message(*context_.stores.messages.byId(access.message.id));
    context_.notifier.messageUpdated(access.room.id, json);
    return HttpReply::json({{QStringLiteral("message"), json}});
}

HttpReply MessageRoutes::remove(HttpRequest& request, const TenantCaller& caller) {
    const MessageAccess access =
        access::message(context_, caller, request.id(QStringLiteral("messageId")));
    const auto author = context_.stores.users.byId(access.message.userId);
    const bool own = access.message.userId == caller.user.id;
    // Someone other than the author may delete a message only when its author is a bot and the
    // caller may manage the room. A missing author record leaves only the own-message case.
    const bool botByManager = author && author->isBot && access.mayManage();
    if (!own && !botByManager)
        throw HttpError::forbidden(QStringLiteral("このメッセージは削除できません。"));
    // Members who had not read it lose one unread message.
    QList<qint64> affected;
    for (const RoomMemberRecord& m : context_.stores.rooms.members(access.room.id)) {
        // Members whose lastReadMessageId is below the message id still counted it. For message
        // 42, a member who read up to 41 is affected, and one who read up to 42 is not.
        if (m.userId != access.message.userId && m.lastReadMessageId < access.message.id)
            affected.append(m.userId);
    }
    // The attachments are listed before the message is removed, so their stored files are known
    // and can be deleted afterwards.
    const QList<AttachmentRecord> attachments =
        context_.stores.attachments.ofMessage(access.message.id);
    context_.stores.messages.remove(access.message.id);
    AttachmentFiles(context_).remove(attachments);
    context_.notifier.messageDeleted(access.room.id, access.message.id);
    // This runs after the removal, so the recomputed unread counts no longer include the message.
    MessagePoster(context_).announceUnread(access.room, affected);
    return HttpReply::empty();
}

} // namespace velmio::devserver
