/*
 * Implements the lenient readers. Integers come from numbers through truncatedNumber or from texts
 * through parseIntText, which checks overflow digit by digit. Date-times run through one
 * IsoCursor: readDate, then after a T or space readTime and readZone, each advancing the same
 * cursor, and parseIsoDateTime rejects anything left over. parseDateTime first turns any JSON
 * value into text with jsonTextForm and hands the exact instant to localWallClock for a fixed
 * local offset.
 */
#include "models/parse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QVariant>

#include <cmath>
#include <ctime>
#include <limits>

namespace velmio {
namespace {

// Truncates toward zero; none outside the 64-bit range.
std::optional<qint64> truncatedNumber(const QJsonValue& value) {
    // Integral values take the exact path: two different defaults tell a hit from a miss.
    const qint64 exact = value.toInteger(0);
    if (exact == value.toInteger(1))
        return exact;
    // Reached for fractions and for numbers beyond qint64: -2.7 becomes -2 by the cast's
    // truncation.
    const double number = value.toDouble();
    // 2^63 is exact in a double while 2^63-1 is not, hence the >= on the upper bound; NaN and
    // infinities fail isfinite.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || number < -limit || number >= limit)
        return std::nullopt;
    return static_cast<qint64>(number);
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    // 99 is never below a base, so any other character gives -1; letters map to 10 to 35 and fail
    // unless below the base, as 'g' in base 16 does.
    int digit = 99;
    if (u >= u'0' && u <= u'9')
        digit = u - u'0';
    else if (u >= u'a' && u <= u'z')
        digit = u - u'a' + 10;
    else if (u >= u'A' && u <= u'Z')
        digit = u - u'A' + 10;
    return digit < base ? digit : -1;
}

} // namespace

std::optional<qint64> parseIntText(QStringView text, bool allowHex) {
    text = text.trimmed();
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    // The sign is read before 0x, so "-0x10" gives -16; "0x" alone is too short and fails as
    // decimal on the 'x'.
    if (allowHex && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    // Accumulate the magnitude unsigned so that the most negative value still fits.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 magnitude = 0;
    for (QChar c : text) {
        const int digit = digitValue(c, base);
        // Checks before multiplying that magnitude*base+digit stays within limit. Example:
        // "9223372036854775808" reaches 922337203685477580 with digit 8 against (2^63-1-8)/10 =
        // 922337203685477579 and fails, while the negative form's limit 2^63 gives
        // 922337203685477580 and passes.
        if (digit < 0 || magnitude > (limit - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    // Negating 2^63 as a qint64 would overflow, so the minimum is returned directly.
    if (negative)
        return magnitude == (quint64(1) << 63) ? std::numeric_limits<qint64>::min()
                                               : -static_cast<qint64>(magnitude);
    return static_cast<qint64>(magnitude);
}

namespace {

// A cursor over ISO 8601 text that reads fixed-width digit groups.
struct IsoCursor {
    QStringView text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    bool peek(char16_t c) const { return !atEnd() && text[pos] == c; }
    bool skip(char16_t c) {
        if (!peek(c))
            return false;
        ++pos;
        return true;
    }
    bool isDigitAt(qsizetype at) const {
        return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
    }
    // Reads exactly `count` digits.
    std::optional<int> digits(int count) {
        int result = 0;
        for (int i = 0; i < count; ++i) {
            // A failed read leaves pos after the digits it took; every caller then abandons the
            // parse.
            if (!isDigitAt(pos))
                return std::nullopt;
            result = result * 10 + (text[pos++].unicode() - u'0');
        }
        return result;
    }
};

std::optional<QDate> readDate(IsoCursor& in) {
    bool negative = false;
    int yearDigits = 4;
    if (in.peek(u'+') || in.peek(u'-')) {
        // Expanded years (up to six digits) need a sign and a separator after them.
        negative = in.text[in.pos++] == u'-';
        // Tries six digits, then five; if neither is followed by '-', the year stays at four
        // digits, so "+2024-01-05" reads year 2024 and "-0044-03-15" year -44.
        for (int n = 6; n > 4; --n) {
            bool all = true;
            for (int i = 0; i < n; ++i)
                all = all && in.isDigitAt(in.pos + i);
            if (all && in.pos + n < in.text.size() && in.text[in.pos + n] == u'-') {
                yearDigits = n;
                break;
            }
        }
    }
    const auto year = in.digits(yearDigits);
    if (!year)
        return std::nullopt;
    // The separators are optional, so "20240305" and "2024-03-05" read alike.
    in.skip(u'-');
    const auto month = in.digits(2);
    in.skip(u'-');
    const auto day = in.digits(2);
    if (!month || !day)
        return std::nullopt;
    QDate date(negative ? -*year : *year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTime(IsoCursor& in) {
    const auto hour = in.digits(2);
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    int millis = 0;
    // A further group starts at a digit or a colon: "10" reads 10:00:00, and "1030" and "10:30"
    // both read 10:30:00.
    const auto hasGroup = [&in] { return in.isDigitAt(in.pos) || in.peek(u':'); };
    if (hasGroup()) {
        in.skip(u':');
        const auto m = in.digits(2);
        if (!m)
            return std::nullopt;
        minute = *m;
        if (hasGroup()) {
            in.skip(u':');
            const auto s = in.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            // A fraction is read only after seconds; scale reaches 0 after three digits, so ".5"
            // gives 500 ms and ".123456" gives 123.
            if (in.skip(u'.') || in.skip(u',')) {
                if (!in.isDigitAt(in.pos))
                    return std::nullopt;
                // Milliseconds; finer digits are read and dropped.
                for (int scale = 100; in.isDigitAt(in.pos); scale /= 10)
                    millis += (in.text[in.pos++].unicode() - u'0') * scale;
            }
        }
    }
    QTime time(*hour, minute, second, millis);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// Seconds east of UTC; none when the text carries no zone. Sets `ok` false on a bad zone.
std::optional<int> readZone(IsoCursor& in, bool& ok) {
    ok = true;
    const qsizetype start = in.pos;
    // One space may precede the zone; when no zone follows, pos is restored, so the space is left
    // over and parseIsoDateTime fails its end check.
    in.skip(u' ');
    if (in.skip(u'Z') || in.skip(u'z'))
        return 0;
    if (!(in.peek(u'+') || in.peek(u'-'))) {
        in.pos = start;
        return std::nullopt;
    }
    const int sign = in.text[in.pos++] == u'-' ? -1 : 1;
    const auto hours = in.digits(2);
    int minutes = 0;
    // A bare "+02" means 0 minutes; the colon is optional, and unreadable minutes become 60 so
    // that "+05:3" fails below.
    if (hours && !in.atEnd()) {
        in.skip(u':');
        const auto m = in.digits(2);
        minutes = m.value_or(60);
    }
    if (!hours || *hours > 23 || minutes > 59) {
        ok = false;
        return std::nullopt;
    }
    // "-05:30" gives -(5*3600 + 30*60) = -19800.
    return sign * (*hours * 3600 + minutes * 60);
}

// The same instant as local wall-clock time, carrying the local offset of that instant.
// Qt's own LocalTime conversion re-reads the zone database (a file system check) for every
// value, which dominated parsing a page; localtime_r keeps the zone it has loaded.
QDateTime localWallClock(const QDateTime& exact) {
    // Text without a zone is already local; it is only pinned to its own offset.
    if (exact.timeSpec() == Qt::LocalTime)
        return exact.toOffsetFromUtc(exact.offsetFromUtc());
    const qint64 msecs = exact.toMSecsSinceEpoch();
    // Floor division: -1500 ms gives -2 s, not the truncated -1.
    const time_t secs = static_cast<time_t>(msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0));
    tm local{};
    if (localtime_r(&secs, &local) == nullptr)
        return exact.toLocalTime();
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::OffsetFromUTC,
                                          static_cast<int>(local.tm_gmtoff));
}

QString numberTextForm(const QJsonValue& value) {
    // Integers held as 64-bit are written exactly; other numbers take the shortest form that reads
    // back the same, such as "1.5".
    if (value.toVariant().typeId() == QMetaType::LongLong)
        return QString::number(value.toInteger());
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
}

} // namespace

std::optional<qint64> parseInt(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return truncatedNumber(value);
    case QJsonValue::String:
        // Texts are trimmed and may be hexadecimal: " 0x1F " gives 31.
        return parseIntText(value.toString(), true);
    default:
        return std::nullopt;
    }
}

bool parseBool(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() != 0.0;
    case QJsonValue::String: {
        // Lower-cased only, not trimmed: " true" is false.
        const QString text = value.toString().toLower();
        // Example: "YES" is true, while "no" and "on" are false.
        return text == u"true" || text == u"1" || text == u"yes";
    }
    default:
        return false;
    }
}

std::optional<QDateTime> parseIsoDateTime(QStringView text) {
    IsoCursor in{text};
    const auto date = readDate(in);
    if (!date)
        return std::nullopt;
    QTime time(0, 0);
    std::optional<int> offset;
    // Without a separator the text must end after the date, which is then read as midnight local
    // time.
    if (in.skip(u'T') || in.skip(u't') || in.skip(u' ')) {
        const auto t = readTime(in);
        if (!t)
            return std::nullopt;
        time = *t;
        bool zoneOk = true;
        offset = readZone(in, zoneOk);
        if (!zoneOk)
            return std::nullopt;
    }
    // Leftover text fails: "2024-03-05x" gives none.
    if (!in.atEnd())
        return std::nullopt;
    if (!offset)
        return QDateTime(*date, time, Qt::LocalTime);
    if (*offset == 0)
        return QDateTime(*date, time, Qt::UTC);
    return QDateTime(*date, time, Qt::OffsetFromUTC, *offset);
}

std::optional<QDateTime> parseDateTime(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    // Non-text values are read through their text form, so the number 20240305 parses as 5 March
    // 2024 at local midnight, while true or a list never parses.
    const QString text = jsonTextForm(value);
    if (text.isEmpty())
        return std::nullopt;
    auto parsed = parseIsoDateTime(text);
    if (!parsed || !parsed->isValid())
        return std::nullopt;
    return localWallClock(*parsed);
}

std::optional<QJsonObject> asMap(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

QList<QJsonObject> asListOfMap(const QJsonValue& value) {
    QList<QJsonObject> maps;
    if (!value.isArray())
        return maps;
    const QJsonArray list = value.toArray();
    maps.reserve(list.size());
    for (const QJsonValue& element : list) {
        if (element.isObject())
            maps.append(element.toObject());
    }
    return maps;
}

QString jsonTextForm(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return numberTextForm(value);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null and a missing value give the text "null"; parseDateTime checks for both before
        // calling this.
        return QStringLiteral("null");
    }
}

} // namespace velmio
