#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmio::devserver {

class Sql;

struct TenantRecord {
    qint64 id = 0;
    QString code;
    QString name;
    QString logo; // the kind of picture, "svg" or "png"; empty when the tenant has none
};

struct TenantMembership {
    TenantRecord tenant;
    QString role;
};

struct TenantMember {
    qint64 userId = 0;
    QString name;
    QString email;
    QString role;
};

class TenantStore {
public:
    explicit TenantStore(Sql& sql)
        : sql_(sql) {}

    qint64 create(const QString& code, const QString& name, const QString& now);
    void addMember(qint64 tenantId, qint64 userId, const QString& role);
    // "svg", "png", or empty for none.
    void setLogo(qint64 tenantId, const QString& kind);
    std::optional<TenantRecord> byCode(const QString& code) const;
    std::optional<TenantRecord> byId(qint64 id) const;
    // The user's role in the tenant; none when the user does not belong to it.
    std::optional<QString> roleOf(qint64 tenantId, qint64 userId) const;
    QList<TenantMembership> tenantsOf(qint64 userId) const;
    // The display names of the tenant's people (bots left out).
    QStringList memberNames(qint64 tenantId) const;
    // Members whose name or address contains `text` (case-insensitive), by name.
    QList<TenantMember> searchMembers(qint64 tenantId, const QString& text, int limit) const;

private:
    Sql& sql_;
};

// Escapes % and _ for a LIKE pattern that uses ESCAPE '\'.
QString likePattern(const QString& text);

} // namespace velmio::devserver
