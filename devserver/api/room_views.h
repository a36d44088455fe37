#pragma once

#include <QJsonArray>
#include <QJsonObject>

namespace velmio::devserver {

struct ApiContext;
struct RoomRecord;
struct UserRecord;

// JSON of users, tenants and rooms as the client reads them.
class RoomViews {
public:
    explicit RoomViews(ApiContext& context)
        : context_(context) {}

    QJsonObject user(const UserRecord& user) const;
    // {id, name, avatar_url}: the author or partner form.
    QJsonObject userRef(qint64 userId) const;
    QJsonArray tenants(qint64 userId) const;
    // A room as the lists show it, seen by `userId` (unread count, partner, own settings).
    QJsonObject room(const RoomRecord& room, qint64 userId) const;
    QJsonArray members(qint64 roomId) const;
    QJsonObject membership(qint64 roomId, qint64 userId) const;
    // The address of the user's picture; null for a user without one.
    QJsonValue avatarUrl(const UserRecord& user) const;
    QJsonValue avatarUrlOf(qint64 userId) const;

private:
    ApiContext& context_;
};

} // namespace velmio::devserver
