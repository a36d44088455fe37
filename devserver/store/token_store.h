#pragma once

#include <QString>

#include <optional>

namespace velmio::devserver {

class Sql;

struct OAuthCodeRecord {
    QString clientId;
    QString redirectUri;
    qint64 userId = 0;
    QString codeChallenge;
    QString expiresAt;
    QString usedAt;
};

struct TokenOwner {
    qint64 tokenId = 0;
    qint64 userId = 0;
};

// API tokens and authorisation codes. Both are kept only as SHA-256 digests: the store
// never holds a value that would let someone act as the user.
class TokenStore {
public:
    explicit TokenStore(Sql& sql)
        : sql_(sql) {}

    void addApiToken(qint64 userId, const QString& tokenHash, const QString& deviceId,
                     const QString& platform, const QString& appVersion, const QString& now);
    std::optional<TokenOwner> activeToken(const QString& tokenHash) const;
    void touch(qint64 tokenId, const QString& now);
    void revoke(qint64 tokenId, const QString& now);

    void addCode(const QString& codeHash, const OAuthCodeRecord& code);
    std::optional<OAuthCodeRecord> code(const QString& codeHash) const;
    // Marks the code used; false when it had already been used (single use).
    bool consumeCode(const QString& codeHash, const QString& now);

private:
    Sql& sql_;
};

} // namespace velmio::devserver
