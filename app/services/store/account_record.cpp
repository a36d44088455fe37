#include "services/store/account_record.h"

#include "models/parse_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace velmio::AccountRecord {

namespace {

// An account file is a few kilobytes; anything far larger is not one.
constexpr qint64 maxBytes = 4 * 1024 * 1024;

// The account answer's own field names, so that the record reads back through its reader.
QJsonObject wireForm(const AppUser& user) {
    QJsonObject json{{QStringLiteral("id"), user.id},
                     {QStringLiteral("name"), user.name},
                     {QStringLiteral("email"), user.email}};
    if (user.avatarUrl)
        json.insert(QStringLiteral("avatar_url"), *user.avatarUrl);
    if (user.dndUntil)
        json.insert(QStringLiteral("dnd_until"), user.dndUntil->toString(Qt::ISODateWithMs));
    return json;
}

QJsonObject wireForm(const Tenant& tenant) {
    QJsonObject json{{QStringLiteral("code"), tenant.code},
                     {QStringLiteral("name"), tenant.name},
                     {QStringLiteral("role"), tenant.role},
                     {QStringLiteral("unread_count"), tenant.unreadCount}};
    if (tenant.logoUrl)
        json.insert(QStringLiteral("logo_url"), *tenant.logoUrl);
    return json;
}

} // namespace

std::optional<AuthResult> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    try {
        AuthResult account = AuthResult::fromJson(document.object());
        if (account.user.id <= 0)
            return std::nullopt;
        account.appVersions.reset(); // only the server's answer tells what is current
        return account;
    } catch (const ParseError&) {
        return std::nullopt;
    }
}

QByteArray encode(const AppUser& user, const QList<Tenant>& tenants) {
    QJsonArray tenantList;
    for (const Tenant& tenant : tenants)
        tenantList.append(wireForm(tenant));
    const QJsonObject record{{QStringLiteral("user"), wireForm(user)},
                             {QStringLiteral("tenants"), tenantList}};
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

bool write(const QString& path, const QByteArray& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is private before a byte goes in, and the rename keeps that.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(content);
    return file.commit();
}

} // namespace velmio::AccountRecord
