#pragma once

#include "models/chat_message.h"
#include "models/chat_task.h"
#include "models/message_attachment.h"
#include "models/message_page.h"
#include "models/notification_settings.h"
#include "models/pin_state.h"
#include "models/poll_option.h"
#include "models/reaction_summary.h"
#include "models/read_receipt.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "models/search_hit.h"
#include "models/tenant_user.h"
#include "models/webhook.h"
#include "services/api/upload_progress.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace velmio {

class ApiClient;

// The typed face of the server's REST interface: one operation per endpoint. Tenant-scoped
// paths are "/api/mobile/" + tenant code + the operation's own path; the tenant code is the
// first argument of each such operation. Failures reach the caller as ApiError (transport,
// status) or ParseError (an answer of the wrong shape); only reportPresence swallows
// its own, since presence is reported again on the next tick.
class MobileApiService {
public:
    explicit MobileApiService(ApiClient* api);

    // Rooms, DMs and messages.
    QCoro::Task<QList<Room>> fetchRooms(QString tenant);
    QCoro::Task<QList<Room>> fetchDmList(QString tenant);
    QCoro::Task<Room> startDirectDm(QString tenant, qint64 userId);
    QCoro::Task<RoomDetail> fetchRoom(QString tenant, qint64 roomId);
    QCoro::Task<MessagePage> fetchMessages(QString tenant, qint64 roomId,
                                           std::optional<qint64> beforeId = std::nullopt);
    // Files are streamed from disk; one that cannot be read fails the call before sending.
    // `progress`, when given, follows the upload and can cancel it.
    QCoro::Task<ChatMessage> postMessage(QString tenant, qint64 roomId, QStringList files,
                                         std::optional<QString> body,
                                         std::optional<qint64> quotedMessageId,
                                         QPointer<UploadProgress> progress = {});
    QCoro::Task<ChatMessage> editMessage(QString tenant, qint64 messageId, QString body);
    QCoro::Task<> deleteMessage(QString tenant, qint64 messageId);
    QCoro::Task<> markRead(QString tenant, qint64 roomId, qint64 lastReadMessageId);
    // Receipts without both ids are left out; they tell nothing.
    QCoro::Task<QList<ReadReceipt>> fetchReceipts(QString tenant, qint64 roomId);
    QCoro::Task<QList<ReactionSummary>> toggleReaction(QString tenant, qint64 messageId,
                                                       QString emoji);
    // The message's pin after the toggle.
    QCoro::Task<PinState> togglePin(QString tenant, qint64 messageId);
    QCoro::Task<QList<ChatMessage>> fetchPinned(QString tenant, qint64 roomId);
    QCoro::Task<ChatMessage> createPoll(QString tenant, qint64 roomId, bool multiple,
                                        QStringList options, QString question);
    // The poll's new tally by option index.
    QCoro::Task<QMap<qint64, PollOption>> votePoll(QString tenant, qint64 pollId,
                                                   qint64 optionIndex);
    QCoro::Task<QList<MessageAttachment>> fetchRoomFiles(QString tenant, qint64 roomId);
    // Where an attachment's content is fetched (with the bearer token); makes no request.
    QUrl attachmentUrl(const QString& tenant, qint64 attachmentId) const;
    QCoro::Task<> deleteAttachment(QString tenant, qint64 attachmentId);

    // Members, groups and their settings.
    QCoro::Task<> addMember(QString tenant, qint64 roomId, qint64 userId);
    QCoro::Task<> removeMember(QString tenant, qint64 roomId, qint64 userId);
    QCoro::Task<Room> createGroup(QString tenant, std::optional<QString> description,
                                  QList<qint64> memberUserIds, QString name);
    QCoro::Task<> updateRoom(QString tenant, qint64 roomId, QString description, QString name);
    QCoro::Task<> deleteRoom(QString tenant, qint64 roomId);
    // The new favourite mark as written by the server (not converted to local time);
    // none when the room is no longer a favourite.
    QCoro::Task<std::optional<QDateTime>> toggleRoomFavorite(QString tenant, qint64 roomId);
    QCoro::Task<QString> updateRoomNotifyLevel(QString tenant, qint64 roomId, QString level);
    QCoro::Task<> reorderRooms(QString tenant, QList<qint64> orderedIds);
    QCoro::Task<QList<Webhook>> fetchWebhooks(QString tenant, qint64 roomId);
    QCoro::Task<Webhook> createWebhook(QString tenant, qint64 roomId, QString name);
    QCoro::Task<> deleteWebhook(QString tenant, qint64 webhookId);

    // Tasks, search and settings.
    QCoro::Task<QList<ChatTask>> fetchTasks(QString tenant, qint64 roomId, QString status);
    QCoro::Task<ChatTask> createTask(QString tenant, qint64 roomId, std::optional<QString> body,
                                     std::optional<QDateTime> dueAt, QString title);
    QCoro::Task<ChatTask> updateTask(QString tenant, qint64 taskId, QString status);
    // The messages found, in the server's order.
    QCoro::Task<QList<SearchHit>> search(QString tenant, QString q);
    QCoro::Task<QList<TenantUser>>
    searchTenantUsers(QString tenant, QString q, std::optional<qint64> excludeRoomId = std::nullopt,
                      bool includeSelf = false);
    // No settings in the answer gives empty settings (every switch off).
    QCoro::Task<NotificationSettings> fetchNotificationSettings(QString tenant);
    // Sends the one switch that changed; the answer holds all of them as now stored.
    QCoro::Task<NotificationSettings> updateNotificationSettings(QString tenant, QString key,
                                                                 bool on);

    // Not tenant-scoped. The end of the quiet period, or none once it is switched off.
    QCoro::Task<std::optional<QString>> setDnd(int minutes);
    // Never fails: presence is best effort.
    QCoro::Task<> reportPresence(bool away, QString deviceId);

    // The due time as sent: ISO 8601 as the caller holds it; local times carry no zone.
    static QString dueAtText(const QDateTime& dueAt);

private:
    // "/api/mobile/" + tenant code + path.
    static QString base(const QString& tenant, const QString& path);
    ApiClient& api() const;

    QPointer<ApiClient> m_api;
};

} // namespace velmio
