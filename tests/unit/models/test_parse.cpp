// The lenient readers every record is built with.
#include "json_helpers.h"
#include "models/parse.h"

#include <QTest>

using namespace velmio;
using velmio::test::jsonValue;

using OptInt = std::optional<qint64>;
// Registering the optional type lets QTest::addColumn and QFETCH carry it in table rows; an empty
// OptInt marks rows that must give no value.
Q_DECLARE_METATYPE(OptInt)

class TestParse : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Numbers lose their fraction toward zero, so -3.5 gives -3. Texts allow surrounding blanks, a
    // sign and 0x hex, but no decimal point. Anything outside qint64, and any other JSON type,
    // gives no value.
    void parseIntReadsNumbersAndTexts_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<OptInt>("expected");
        QTest::newRow("integer") << "42" << OptInt(42);
        QTest::newRow("text") << "\"42\"" << OptInt(42);
        QTest::newRow("fraction truncated") << "42.9" << OptInt(42);
        QTest::newRow("negative toward zero") << "-3.5" << OptInt(-3);
        QTest::newRow("12.0") << "12.0" << OptInt(12);
        QTest::newRow("exponent") << "1e3" << OptInt(1000);
        QTest::newRow("signed text, blanks") << "\"  -17 \"" << OptInt(-17);
        QTest::newRow("plus sign") << "\"+8\"" << OptInt(8);
        QTest::newRow("hex text") << "\"0x1F\"" << OptInt(31);
        QTest::newRow("negative hex") << "\"-0x10\"" << OptInt(-16);
        // A leading zero is not read as octal: "010" gives 10.
        QTest::newRow("leading zero stays decimal") << "\"010\"" << OptInt(10);
        QTest::newRow("largest") << "9223372036854775807" << OptInt(9223372036854775807LL);
        QTest::newRow("largest as text")
            << "\"9223372036854775807\"" << OptInt(9223372036854775807LL);
        QTest::newRow("smallest as text")
            << "\"-9223372036854775808\"" << OptInt(std::numeric_limits<qint64>::min());
        // One past the largest qint64 gives no value instead of wrapping.
        QTest::newRow("text overflow") << "\"9223372036854775808\"" << OptInt();
        QTest::newRow("number overflow") << "1e300" << OptInt();
        // Decimal text is refused, although the JSON number 12.0 gives 12.
        QTest::newRow("decimal text") << "\"12.0\"" << OptInt();
        QTest::newRow("word") << "\"abc\"" << OptInt();
        QTest::newRow("empty text") << "\"\"" << OptInt();
        QTest::newRow("sign only") << "\"-\"" << OptInt();
        QTest::newRow("bare 0x") << "\"0x\"" << OptInt();
        // Only ASCII digits count.
        QTest::newRow("full-width digits") << "\"１２\"" << OptInt();
        QTest::newRow("boolean") << "true" << OptInt();
        QTest::newRow("null") << "null" << OptInt();
        // The text "undefined" stands for an absent key.
        QTest::newRow("absent") << "undefined" << OptInt();
        QTest::newRow("list") << "[1]" << OptInt();
        QTest::newRow("object") << "{\"a\":1}" << OptInt();
    }
    void parseIntReadsNumbersAndTexts() {
        QFETCH(QString, json);
        QFETCH(OptInt, expected);
        QCOMPARE(parseInt(jsonValue(json)), expected);
    }

    // parseBool returns a plain bool, so every unreadable value is false. The texts true and yes
    // in any case, and "1", are true; numbers are true when non-zero; blanks are not trimmed, so "
    // true" is false.
    void parseBoolIsNeverNone_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("YES") << "\"YES\"" << true;
        QTest::newRow("True") << "\"True\"" << true;
        QTest::newRow("text 1") << "\"1\"" << true;
        QTest::newRow("text 0") << "\"0\"" << false;
        QTest::newRow("blank before true") << "\" true\"" << false;
        QTest::newRow("on") << "\"on\"" << false;
        QTest::newRow("2") << "2" << true;
        // Any non-zero number is true, even a negative fraction.
        QTest::newRow("-0.5") << "-0.5" << true;
        QTest::newRow("0.0") << "0.0" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("absent") << "undefined" << false;
        QTest::newRow("list") << "[true]" << false;
        QTest::newRow("object") << "{}" << false;
    }
    void parseBoolIsNeverNone() {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(parseBool(jsonValue(json)), expected);
    }

    // Run with TZ=JST-9, so local time differs from UTC.
    void parseDateTimeGivesLocalTime_data() {
        QTest::addColumn<QString>("json");
        // Expected instants are given in UTC; an invalid QDateTime marks rows that must give no
        // value.
        QTest::addColumn<QDateTime>("expectedUtc"); // invalid: none
        const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
        };
        QTest::newRow("Z") << "\"2024-03-01T12:30:00Z\"" << utc(2024, 3, 1, 12, 30);
        // A lower-case z is accepted, and digits past milliseconds are cut: .123456 gives 123 ms.
        QTest::newRow("lower z, micros")
            << "\"2024-03-01T12:30:00.123456z\"" << utc(2024, 3, 1, 12, 30, 0, 123);
        QTest::newRow("offset") << "\"2024-03-01T21:30:00+09:00\"" << utc(2024, 3, 1, 12, 30);
        // Worked offset: 07:00 at -05:30 is 12:30 UTC.
        QTest::newRow("compact offset")
            << "\"2024-03-01T07:00:00-0530\"" << utc(2024, 3, 1, 12, 30);
        QTest::newRow("space, hours offset")
            << "\"2024-03-01 14:30:00+02\"" << utc(2024, 3, 1, 12, 30);
        // Without a zone the text is read as local time: 21:30 at UTC+9 is 12:30 UTC.
        QTest::newRow("no zone is local") << "\"2024-03-01T21:30:00\"" << utc(2024, 3, 1, 12, 30);
        // A date alone is local midnight: 00:00 on 2 March at UTC+9 is 15:00 on 1 March UTC.
        QTest::newRow("date alone is local midnight") << "\"2024-03-02\"" << utc(2024, 3, 1, 15, 0);
        QTest::newRow("basic format") << "\"20240301T123000Z\"" << utc(2024, 3, 1, 12, 30);
        QTest::newRow("empty") << "\"\"" << QDateTime();
        QTest::newRow("null") << "null" << QDateTime();
        QTest::newRow("absent") << "undefined" << QDateTime();
        QTest::newRow("not a date") << "\"yesterday\"" << QDateTime();
        QTest::newRow("month 13") << "\"2024-13-01T00:00:00Z\"" << QDateTime();
        QTest::newRow("30 February") << "\"2024-02-30\"" << QDateTime();
        QTest::newRow("hour 25") << "\"2024-03-01T25:00:00Z\"" << QDateTime();
        QTest::newRow("trailing junk") << "\"2024-03-01T12:30:00Zjunk\"" << QDateTime();
        QTest::newRow("zone without time") << "\"2024-03-01Z\"" << QDateTime();
        // An offset needs two hour digits; +9 is refused.
        QTest::newRow("bad offset") << "\"2024-03-01T12:30:00+9\"" << QDateTime();
        // Numbers are never dates, even when they look like epoch seconds.
        QTest::newRow("number") << "1700000000" << QDateTime();
        QTest::newRow("boolean") << "true" << QDateTime();
        QTest::newRow("object") << "{\"at\":\"2024-03-01\"}" << QDateTime();
    }
    void parseDateTimeGivesLocalTime() {
        QFETCH(QString, json);
        QFETCH(QDateTime, expectedUtc);
        const auto parsed = parseDateTime(jsonValue(json));
        if (!expectedUtc.isValid()) {
            // The failure message shows what was parsed when nothing should have been.
            QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODate) : QString()));
            return;
        }
        QVERIFY(parsed);
        // The instant is checked first, then the offset and the fields separately, since equal
        // instants can still carry different offsets.
        QCOMPARE(parsed->toMSecsSinceEpoch(), expectedUtc.toMSecsSinceEpoch());
        // Local wall-clock time: the fields read as Japan's.
        QCOMPARE(parsed->offsetFromUtc(), 9 * 3600);
        QCOMPARE(parsed->time(), expectedUtc.toLocalTime().time());
        QCOMPARE(parsed->date(), expectedUtc.toLocalTime().date());
    }

    void isoTextKeepsItsOffset() {
        // parseIsoDateTime takes text directly and, unlike parseDateTime, keeps the offset written
        // in it instead of converting to local time.
        const auto parsed = parseIsoDateTime(u"2024-03-01T21:30:00+09:00");
        QVERIFY(parsed);
        QCOMPARE(parsed->offsetFromUtc(), 9 * 3600);
        QCOMPARE(parsed->time(), QTime(21, 30));
        // A Z suffix gives a UTC time spec, not a fixed offset of zero.
        QCOMPARE(parseIsoDateTime(u"2024-03-01T12:00:00Z")->timeSpec(), Qt::UTC);
    }

    void asMapTakesOnlyObjects() {
        // Only a JSON object gives a map: a text holding braces, a list holding an object,
        // numbers, null and absent all give none.
        QCOMPARE(asMap(jsonValue("{\"a\":1}"))->value("a").toInt(), 1);
        for (const char* other : {"null", "undefined", "[{}]", "\"{}\"", "1"})
            QVERIFY2(!asMap(jsonValue(other)), other);
    }

    void asListOfMapDropsNonObjects() {
        // Non-object elements are dropped and the rest keep their order; anything other than a
        // list, even an object of objects, gives an empty list.
        const auto maps = asListOfMap(jsonValue("[{\"a\":1}, 2, null, \"x\", [], {\"b\":2}]"));
        QCOMPARE(maps.size(), 2);
        QCOMPARE(maps[0].value("a").toInt(), 1);
        QCOMPARE(maps[1].value("b").toInt(), 2);
        QVERIFY(asListOfMap(jsonValue("{\"a\":{}}")).isEmpty());
        QVERIFY(asListOfMap(jsonValue("null")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestParse)
#include "test_parse.moc"
