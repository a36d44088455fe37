/*
 * Validates request values from JSON bodies and from query or form texts, turning each kind of bad
 * input into a 422 whose message starts with the field name. The text readers repair lone
 * surrogates, trim the text and check its length and control characters. The id and integer
 * readers accept only JSON numbers that are whole and exactly representable. The required readers
 * wrap the optional ones and reject absent or null values, and for text also empty ones.
 */
#include "api/json_fields.h"

#include "server/http_error.h"

#include <QJsonArray>

#include <cmath>

namespace velmio::devserver::fields {

namespace {

// The message is the field name, a space and then the problem text.
HttpError invalid(const QString& key, const QString& problem) {
    return HttpError::unprocessable(QStringLiteral("%1 %2").arg(key, problem));
}

bool isWholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, and below 9e15 (just under 2^53) every whole value is exact,
    // so the later cast to qint64 cannot round. For example, 3.0 passes, while 3.5, 1e16 and the
    // string "3" do not.
    return std::isfinite(number) && std::floor(number) == number && std::fabs(number) < 9e15;
}

// JSON may carry "\ud800" alone; such a half pair cannot be stored as UTF-8 and would be
// lost, so it becomes U+FFFD like any other undecodable character.
QString replaceLoneSurrogates(QString text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is skipped as a single character. Any other
        // surrogate, such as a high one at the end or a low one on its own, is replaced.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

} // namespace

void rejectControlCharacters(const QString& text, const QString& name) {
    for (const QChar c : text) {
        // Newline, carriage return and tab remain allowed so that multi-line texts pass, while NUL
        // and the other C0 and C1 controls are refused.
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r') && c != QLatin1Char('\t'))
            throw invalid(name, QStringLiteral("に使えない制御文字が含まれています。"));
    }
}

std::optional<QString> optionalText(const QJsonObject& object, const QString& key, int maxLength) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw invalid(key, QStringLiteral("は文字列で指定してください。"));
    // Length is measured after trimming and in UTF-16 units, so a character outside the BMP counts
    // as 2 toward maxLength.
    const QString text = replaceLoneSurrogates(value.toString()).trimmed();
    if (text.size() > maxLength)
        throw invalid(key, QStringLiteral("は %1 文字以内で指定してください。").arg(maxLength));
    rejectControlCharacters(text, key);
    return text;
}

QString requiredText(const QJsonObject& object, const QString& key, int maxLength) {
    const std::optional<QString> text = optionalText(object, key, maxLength);
    // Text that is only whitespace trims to empty and counts as missing.
    if (!text || text->isEmpty())
        throw invalid(key, QStringLiteral("は必須です。"));
    return *text;
}

std::optional<qint64> optionalId(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Zero and negative numbers are refused, while 5.0 is accepted as 5.
    if (!isWholeNumber(value) || value.toDouble() < 1)
        throw invalid(key, QStringLiteral("は正の整数で指定してください。"));
    return static_cast<qint64>(value.toDouble());
}

qint64 requiredId(const QJsonObject& object, const QString& key) {
    const std::optional<qint64> id = optionalId(object, key);
    if (!id)
        throw invalid(key, QStringLiteral("は必須です。"));
    return *id;
}

qint64 requiredInt(const QJsonObject& object, const QString& key, qint64 min, qint64 max) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw invalid(key, QStringLiteral("は必須です。"));
    if (!isWholeNumber(value))
        throw invalid(key, QStringLiteral("は整数で指定してください。"));
    // The range is checked only after the whole-number check, so min and max are compared with an
    // exact value. For example, with min 0 and max 10, the values 11 and -1 are refused.
    const auto number = static_cast<qint64>(value.toDouble());
    if (number < min || number > max)
        throw invalid(key,
                      QStringLiteral("は %1 から %2 の範囲で指定してください。").arg(min).arg(max));
    return number;
}

std::optional<bool> optionalBool(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isBool())
        throw invalid(key, QStringLiteral("は true か false で指定してください。"));
    return value.toBool();
}

bool requiredBool(const QJsonObject& object, const QString& key) {
    const std::optional<bool> flag = optionalBool(object, key);
    if (!flag)
        throw invalid(key, QStringLiteral("は必須です。"));
    return *flag;
}

QList<qint64> idList(const QJsonObject& object, const QString& key, int maxCount) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isArray())
        throw invalid(key, QStringLiteral("は整数の配列で指定してください。"));
    const QJsonArray array = value.toArray();
    // The count is checked before any element, so an array that is too long fails without being
    // scanned.
    if (array.size() > maxCount)
        throw invalid(key, QStringLiteral("は %1 件以内で指定してください。").arg(maxCount));
    QList<qint64> ids;
    for (const QJsonValue& element : array) {
        if (!isWholeNumber(element) || element.toDouble() < 1)
            throw invalid(key, QStringLiteral("は正の整数の配列で指定してください。"));
        const auto id = static_cast<qint64>(element.toDouble());
        // Duplicates are found with a linear search over the ids already kept, so the first
        // repeated id rejects the whole list.
        if (ids.contains(id))
            throw invalid(key, QStringLiteral("に重複があります。"));
        ids.append(id);
    }
    return ids;
}

qint64 idFromText(const QString& text, const QString& name) {
    bool ok = false;
    // Surrounding whitespace is ignored. A decimal point, trailing text or a value too large for
    // qint64 makes ok false and leads to the same 422.
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id < 1)
        throw invalid(name, QStringLiteral("は正の整数で指定してください。"));
    return id;
}

} // namespace velmio::devserver::fields
