#pragma once

#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct UserRecord {
    qint64 id = 0;
    QString email;
    QString name;
    bool isBot = false;
    QString dndUntil; // empty when not set
    QString avatar;   // the kind of picture, "svg" or "png"; empty when the user has none
};

class UserStore {
public:
    explicit UserStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const QString& email, const QString& name, const QString& passwordHash,
                  const QString& now);
    qint64 createBot(const QString& name, const QString& now);
    void rename(qint64 userId, const QString& name);
    std::optional<UserRecord> byId(qint64 id) const;
    std::optional<UserRecord> byEmail(const QString& email) const;
    // The stored salted hash; empty for bots and unknown addresses.
    QString passwordHash(const QString& email) const;
    void setDndUntil(qint64 userId, const QString& until);
    // "svg", "png", or empty for none.
    void setAvatar(qint64 userId, const QString& kind);

private:
    Sql& sql_;
};

} // namespace velmio::devserver
