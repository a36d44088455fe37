/*
 * Stores API tokens and one-time authorisation codes by their hashes, so every lookup takes a hash
 * the caller has already computed. A token is live from addApiToken until revoke sets revoked_at,
 * after which activeToken no longer finds it. A code goes in with addCode, is read with code and
 * is spent with consumeCode.
 */
#include "store/token_store.h"

#include "store/sql.h"

namespace velmio::devserver {

void TokenStore::addApiToken(qint64 userId, const QString& tokenHash, const QString& deviceId,
                             const QString& platform, const QString& appVersion,
                             const QString& now) {
    sql_.exec(QStringLiteral("INSERT INTO api_tokens (user_id, token_hash, device_id, platform,"
                             " app_version, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {userId, tokenHash, deviceId, platform, appVersion, now});
}

// Revoked rows are filtered out here, so a revoked hash gets the same answer as an unknown one.
std::optional<TokenOwner> TokenStore::activeToken(const QString& tokenHash) const {
    const auto row = sql_.one(QStringLiteral("SELECT id, user_id FROM api_tokens WHERE token_hash"
                                             " = ? AND revoked_at IS NULL"),
                              {tokenHash});
    if (!row)
        return std::nullopt;
    return TokenOwner{row->value(0).toLongLong(), row->value(1).toLongLong()};
}

void TokenStore::touch(qint64 tokenId, const QString& now) {
    sql_.exec(QStringLiteral("UPDATE api_tokens SET last_used_at = ? WHERE id = ?"),
              {now, tokenId});
}

void TokenStore::revoke(qint64 tokenId, const QString& now) {
    sql_.exec(QStringLiteral("UPDATE api_tokens SET revoked_at = ? WHERE id = ?"), {now, tokenId});
}

void TokenStore::addCode(const QString& codeHash, const OAuthCodeRecord& c) {
    sql_.exec(QStringLiteral("INSERT INTO oauth_codes (code_hash, client_id, redirect_uri,"
                             " user_id, code_challenge, expires_at) VALUES (?, ?, ?, ?, ?, ?)"),
              {codeHash, c.clientId, c.redirectUri, c.userId, c.codeChallenge, c.expiresAt});
}

// Used and expired codes are returned too. usedAt is empty only while the column is NULL, and
// comparing expiresAt is left to the caller.
std::optional<OAuthCodeRecord> TokenStore::code(const QString& codeHash) const {
    const auto row = sql_.one(QStringLiteral("SELECT client_id, redirect_uri, user_id,"
                                             " code_challenge, expires_at, used_at FROM"
                                             " oauth_codes WHERE code_hash = ?"),
                              {codeHash});
    if (!row)
        return std::nullopt;
    return OAuthCodeRecord{row->value(0).toString(),   row->value(1).toString(),
                           row->value(2).toLongLong(), row->value(3).toString(),
                           row->value(4).toString(),   row->value(5).toString()};
}

// The used_at IS NULL condition makes the update match nothing once the code is spent. Of two
// calls for the same hash, only the first returns true, and an unknown hash also returns false.
bool TokenStore::consumeCode(const QString& codeHash, const QString& now) {
    return sql_.exec(QStringLiteral("UPDATE oauth_codes SET used_at = ? WHERE code_hash = ? AND"
                                    " used_at IS NULL"),
                     {now, codeHash})
               .numRowsAffected() > 0;
}

} // namespace velmio::devserver
