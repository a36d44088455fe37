#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct RoomRecord {
    qint64 id = 0;
    qint64 tenantId = 0;
    QString type; // "group", "direct", "group_dm"
    QString name;
    QString description;
    bool isSelfDm = false;
    qint64 createdBy = 0;
    QString createdAt;
};

struct RoomMemberRecord {
    qint64 roomId = 0;
    qint64 userId = 0;
    QString name;
    QString email;
    QString role;
    QString notifyLevel;
    QString favoritedAt;
    qint64 lastReadMessageId = 0;
    std::optional<qint64> sortOrder;
};

struct RoomActivity {
    QString lastMessageAt;
    QString lastMessageBody;
};

class RoomStore {
public:
    explicit RoomStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const RoomRecord& room, const QString& dmKey);
    void update(qint64 roomId, const QString& name, const QString& description);
    void remove(qint64 roomId);
    std::optional<RoomRecord> byId(qint64 roomId) const;
    std::optional<qint64> findDm(qint64 tenantId, const QString& dmKey) const;
    // The DM is no longer the one findDm gives for its two people; it keeps its history.
    void retireDm(qint64 roomId);

    void addMember(qint64 roomId, qint64 userId, const QString& role, const QString& now);
    void removeMember(qint64 roomId, qint64 userId);
    void setRole(qint64 roomId, qint64 userId, const QString& role);
    std::optional<RoomMemberRecord> membership(qint64 roomId, qint64 userId) const;
    // Owners first, then admins, then members, each by how long they have been in.
    QList<RoomMemberRecord> members(qint64 roomId) const;

    // Group rooms: favourites first, then the user's own order, then recent activity.
    QList<qint64> groupIdsFor(qint64 tenantId, qint64 userId) const;
    // DMs of every kind, most recent activity first.
    QList<qint64> dmIdsFor(qint64 tenantId, qint64 userId) const;

    void setFavoritedAt(qint64 roomId, qint64 userId, const QString& at);
    void setNotifyLevel(qint64 roomId, qint64 userId, const QString& level);
    void setSortOrder(qint64 roomId, qint64 userId, qint64 order);
    void setLastRead(qint64 roomId, qint64 userId, qint64 messageId);

    qint64 unreadCount(qint64 roomId, qint64 userId) const;
    qint64 tenantUnread(qint64 tenantId, qint64 userId) const;
    qint64 lastMessageId(qint64 roomId) const;
    RoomActivity activity(qint64 roomId) const;

private:
    QList<qint64> ids(const QString& statement, const QVariantList& values) const;
    Sql& sql_;
};

} // namespace velmio::devserver
