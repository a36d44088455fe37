// The signed-in user and the tenants.
#include "json_helpers.h"
#include "models/app_user.h"
#include "models/parse_error.h"
#include "models/tenant.h"

#include <QTest>

using namespace velmio;
using velmio::test::jsonObject;

// Checks how AppUser and Tenant read server JSON: which values are accepted as given, which fall
// back to defaults, and which raise a ParseError naming the offending key.
class TestAccountRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userReadsFields() {
        const auto user = AppUser::fromJson(jsonObject(
            R"({"id": 7.0, "name": "佐藤", "avatar_url": "https:\/\/x/a.png",)"
            R"( "dnd_until": "2024-03-01T21:30:00+09:00", "notification_settings": {"a": 1}})"));
        QCOMPARE(user.id, 7);
        QCOMPARE(user.name, "佐藤");
        // An absent email reads as empty text rather than failing.
        QCOMPARE(user.email, "");
        QCOMPARE(user.avatarUrl, "https://x/a.png");
        // dndUntil is set only because the text parsed as a date-time; the next two checks show
        // the +09:00 offset is not converted to local time.
        QVERIFY(user.dndUntil);
        QCOMPARE(user.dndUntil->offsetFromUtc(), 9 * 3600); // kept as written
        QCOMPARE(user.dndUntil->time(), QTime(21, 30));
    }

    // Only a readable date-time text sets dndUntil. Empty text, an unreadable word, a bare number
    // and null all leave it unset instead of raising. The far-future and far-past dates keep
    // isInDnd independent of when the test runs.
    void userDnd_data() {
        QTest::addColumn<QString>("dndUntil");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("inDnd");
        QTest::newRow("future") << "\"2999-01-01T00:00:00Z\"" << true << true;
        QTest::newRow("past") << "\"2000-01-01T00:00:00Z\"" << true << false;
        QTest::newRow("empty") << "\"\"" << false << false;
        QTest::newRow("unreadable") << "\"soon\"" << false << false;
        QTest::newRow("number") << "4102444800" << false << false;
        QTest::newRow("null") << "null" << false << false;
    }
    void userDnd() {
        QFETCH(QString, dndUntil);
        QFETCH(bool, set);
        QFETCH(bool, inDnd);
        const auto user =
            AppUser::fromJson(jsonObject(R"({"id": 1, "dnd_until": )" + dndUntil + "}"));
        QCOMPARE(user.dndUntil.has_value(), set);
        QCOMPARE(user.isInDnd(), inDnd);
    }

    // The id must be an integral JSON number: "7" and 7.5 fail where 7.0 passes, and a missing id
    // fails too. Optional fields fail only when present with the wrong type. The second column is
    // the key the error must name.
    void userRejects_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("numeric text id") << R"({"id": "7"})"
                                         << "id";
        QTest::newRow("fractional id") << R"({"id": 7.5})"
                                       << "id";
        QTest::newRow("no id") << R"({"name": "a"})"
                               << "id";
        QTest::newRow("name a number") << R"({"id": 1, "name": 5})"
                                       << "name";
        QTest::newRow("email a list") << R"({"id": 1, "email": []})"
                                      << "email";
        QTest::newRow("avatar a boolean") << R"({"id": 1, "avatar_url": true})"
                                          << "avatar_url";
        QTest::newRow("settings a text") << R"({"id": 1, "notification_settings": "all"})"
                                         << "notification_settings";
    }
    void userRejects() {
        QFETCH(QString, json);
        QFETCH(QString, key);
        try {
            AppUser::fromJson(jsonObject(json));
            // Reaching this line means fromJson returned normally, which is a failure here.
            QFAIL("parsed");
        } catch (const ParseError& error) {
            QCOMPARE(error.key(), key);
            // The error text must also begin with the key, so a message shown to a person points
            // at the field.
            QVERIFY(QString::fromUtf8(error.what()).startsWith(key));
        }
    }

    // unread_count is lenient. Numbers are cut toward zero (3.9 gives 3) and decimal text is read.
    // Hex text, words, booleans, null, an absent key and 1e30, which is past the qint64 range, all
    // give 0 instead of an error.
    void tenantUnreadCount_data() {
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("number") << "4" << qint64(4);
        QTest::newRow("3.0") << "3.0" << qint64(3);
        QTest::newRow("3.9 truncated") << "3.9" << qint64(3);
        QTest::newRow("text") << "\"7\"" << qint64(7);
        QTest::newRow("hex text is not decimal") << "\"0x10\"" << qint64(0);
        QTest::newRow("word") << "\"many\"" << qint64(0);
        QTest::newRow("boolean") << "true" << qint64(0);
        QTest::newRow("null") << "null" << qint64(0);
        QTest::newRow("absent") << "undefined" << qint64(0);
        QTest::newRow("huge") << "1e30" << qint64(0);
    }
    void tenantUnreadCount() {
        QFETCH(QString, count);
        QFETCH(qint64, expected);
        QJsonObject json = jsonObject(R"({"code": "acme", "name": "Acme"})");
        // For the "undefined" row nothing is inserted, so the key is simply absent.
        if (count != u"undefined")
            json.insert("unread_count", velmio::test::jsonValue(count));
        QCOMPARE(Tenant::fromJson(json).unreadCount, expected);
    }

    // Without role the tenant is a "member" and without logo_url it has no logo. toJson writes the
    // logo under the camelCase key logoUrl, and writes null there when there is none.
    void tenantFields() {
        const auto plain = Tenant::fromJson(jsonObject(R"({"code": "acme", "name": "Acme"})"));
        QCOMPARE(plain.role, "member");
        QCOMPARE(plain.logoUrl, std::nullopt);
        const auto owner = Tenant::fromJson(jsonObject(
            R"({"code": "acme", "name": "Acme", "role": "owner", "logo_url": "https:\/\/l"})"));
        QCOMPARE(owner.role, "owner");
        QCOMPARE(owner.logoUrl, "https://l");
        QCOMPARE(owner.toJson().value("logoUrl").toString(), "https://l");
        QVERIFY(plain.toJson().value("logoUrl").isNull());

        // code and name are required texts, and role must be a text when present; each of these
        // four objects fails with a ParseError.
        for (const char* bad :
             {R"({"name": "Acme"})", R"({"code": 5, "name": "Acme"})",
              R"({"code": "a", "name": null})", R"({"code": "a", "name": "A", "role": 1})"})
            QVERIFY_THROWS_EXCEPTION(ParseError, Tenant::fromJson(jsonObject(bad)));
    }
};

// Builds main() with a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestAccountRecords)
#include "test_account_records.moc"
