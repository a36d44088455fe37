#pragma once

#include "services/auth/auth_result.h"

#include <QString>

#include <optional>

namespace velmio {

// The signed-in account as last confirmed by the server (the user and the tenants, with their
// unread counts), kept in one small private file so that a start with a stored session can
// show the home shell before the server answers. Written as the account answer's own JSON, so
// it reads back through the same reader; never holds a token.
namespace AccountRecord {

// None when the file is missing or no longer reads (cut short, edited, of another version).
std::optional<AuthResult> read(const QString& path);
// The record's content for that account.
QByteArray encode(const AppUser& user, const QList<Tenant>& tenants);
// Replaces the file with `content` in one step (a crash leaves the old or the new one),
// private to the user.
bool write(const QString& path, const QByteArray& content);

} // namespace AccountRecord

} // namespace velmio
