#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace velmio::devserver::fields {

// Readers of request fields. Each throws 422 with a message that names the field when
// the value is missing (for required ones), has the wrong type or is out of range.

QString requiredText(const QJsonObject& object, const QString& key, int maxLength);
// Absent or null gives none; a text is trimmed and kept even when empty.
std::optional<QString> optionalText(const QJsonObject& object, const QString& key, int maxLength);
qint64 requiredId(const QJsonObject& object, const QString& key);
std::optional<qint64> optionalId(const QJsonObject& object, const QString& key);
qint64 requiredInt(const QJsonObject& object, const QString& key, qint64 min, qint64 max);
bool requiredBool(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);
QList<qint64> idList(const QJsonObject& object, const QString& key, int maxCount);
// A positive decimal id from a text (query or form values).
qint64 idFromText(const QString& text, const QString& name);
// Rejects texts with NUL or other control characters except tab and line breaks.
void rejectControlCharacters(const QString& text, const QString& name);

} // namespace velmio::devserver::fields
