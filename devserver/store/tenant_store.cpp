#include "store/tenant_store.h"

#include "store/sql.h"

namespace velmio::devserver {

// Backslash is doubled first; escaping it after % and _ would double the backslashes those steps
// add. Example: 50%_a becomes %50\%\_a%, which matches only that literal text anywhere in a value.
// Empty text gives %%, which matches any non-null value.
QString likePattern(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

qint64 TenantStore::create(const QString& code, const QString& name, const QString& now) {
    return sql_.insert(
        QStringLiteral("INSERT INTO tenants (code, name, created_at) VALUES (?, ?, ?)"),
        {code, name, now});
}

// With INSERT OR REPLACE, a row that clashes with an existing one on a unique key replaces it
// instead of failing, so adding a member again can change the role.
void TenantStore::addMember(qint64 tenantId, qint64 userId, const QString& role) {
    sql_.exec(QStringLiteral("INSERT OR REPLACE INTO tenant_members (tenant_id, user_id, role)"
                             " VALUES (?, ?, ?)"),
              {tenantId, userId, role});
}

void TenantStore::setLogo(qint64 tenantId, const QString& kind) {
    sql_.exec(QStringLiteral("UPDATE tenants SET logo = ? WHERE id = ?"),
              {nullIfEmpty(kind), tenantId});
}

std::optional<TenantRecord> TenantStore::byCode(const QString& code) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT id, code, name, logo FROM tenants WHERE code = ?"), {code});
    if (!row)
        return std::nullopt;
    // Columns 0 to 3 fill id, code, name and logo in that order, and a NULL logo reads as an empty
    // QString.
    return TenantRecord{row->value(0).toLongLong(), row->value(1).toString(),
                        row->value(2).toString(), row->value(3).toString()};
}

std::optional<TenantRecord> TenantStore::byId(qint64 id) const {
    const auto row =
        sql_.one(QStringLiteral("SELECT id, code, name, logo FROM tenants WHERE id = ?"), {id});
    if (!row)
        return std::nullopt;
    return TenantRecord{row->value(0).toLongLong(), row->value(1).toString(),
                        row->value(2).toString(), row->value(3).toString()};
}

std::optional<QString> TenantStore::roleOf(qint64 tenantId, qint64 userId) const {
    const auto row = sql_.one(
        QStringLiteral("SELECT role FROM tenant_members WHERE tenant_id = ? AND user_id = ?"),
        {tenantId, userId});
    return row ? std::optional(row->value(0).toString()) : std::nullopt;
}

// The inner join drops memberships whose tenant row is missing. Ordering by t.id keeps the list in
// the same order between calls.
QList<TenantMembership> TenantStore::tenantsOf(qint64 userId) const {
    QSqlQuery query = sql_.exec(
        QStringLiteral(
            "SELECT t.id, t.code, t.name, t.logo, m.role FROM tenant_members m JOIN tenants t ON"
            " t.id = m.tenant_id WHERE m.user_id = ? ORDER BY t.id"),
        {userId});
    QList<TenantMembership> result;
    while (query.next()) {
        result.append({TenantRecord{query.value(0).toLongLong(), query.value(1).toString(),
                                    query.value(2).toString(), query.value(3).toString()},
                       query.value(4).toString()});
    }
    return result;
}

// There is no ORDER BY, so the names come in whatever order the database yields.
QStringList TenantStore::memberNames(qint64 tenantId) const {
    QSqlQuery query = sql_.exec(QStringLiteral("SELECT u.name FROM tenant_members m JOIN users u"
                                               " ON u.id = m.user_id WHERE m.tenant_id = ? AND"
                                               " u.is_bot = 0"),
                                {tenantId});
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

QList<TenantMember> TenantStore::searchMembers(qint64 tenantId, const QString& text,
                                               int limit) const {
    const QString pattern = likePattern(text);
    // The pattern is bound twice, once for the name and once for the email. Sorting by u.id after
    // u.name keeps members with the same name in a fixed order, so LIMIT always cuts at the same
    // place.
    QSqlQuery query = sql_.exec(
        QStringLiteral("SELECT u.id, u.name, u.email, m.role FROM tenant_members m JOIN users u"
                       " ON u.id = m.user_id WHERE m.tenant_id = ? AND u.is_bot = 0 AND (u.name"
                       " LIKE ? ESCAPE '\\' OR u.email LIKE ? ESCAPE '\\') ORDER BY u.name, u.id"
                       " LIMIT ?"),
        {tenantId, pattern, pattern, limit});
    QList<TenantMember> result;
    while (query.next()) {
        result.append({query.value(0).toLongLong(), query.value(1).toString(),
                       query.value(2).toString(), query.value(3).toString()});
    }
    return result;
}

} // namespace velmio::devserver
