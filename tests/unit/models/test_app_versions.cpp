// The announced client versions and their ranking.
#include "json_helpers.h"
#include "models/app_versions.h"
#include "models/parse_error.h"

#include <QTest>

using namespace velmio;
using velmio::test::jsonObject;

// Checks how AppVersions ranks version texts and which platforms and fields it reads from JSON.
class TestAppVersions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Parts are compared as numbers, and a missing build counts as 0. Text after the patch is
    // ignored. Two-part versions, a leading "v", words and empty text all rank like 0.0.0+0. The
    // carry rows require a patch of 1000 to rank with the next minor and a build of 1000 with the
    // next patch.
    void compareRanks_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("minor is a number, not a digit") << "1.10.0"
                                                        << "1.9.9" << 1;
        QTest::newRow("missing build is 0") << "1.4.2"
                                            << "1.4.2+0" << 0;
        QTest::newRow("builds count") << "1.4.2+57"
                                      << "1.4.2+58" << -1;
        QTest::newRow("large patch carries") << "1.2.1000"
                                             << "1.3.0" << 0;
        QTest::newRow("large build carries") << "1.2.3+1000"
                                             << "1.2.4" << 0;
        QTest::newRow("two parts rank 0") << "2.0"
                                          << "0.0.1" << -1;
        QTest::newRow("garbage equals zero") << "latest"
                                             << "0.0.0" << 0;
        QTest::newRow("suffix ignored") << "1.2.3-beta"
                                        << "1.2.3" << 0;
        QTest::newRow("plus without build") << "1.2.3+"
                                            << "1.2.3" << 0;
        QTest::newRow("prefix v does not match") << "v9.0.0"
                                                 << "0.0.1" << -1;
        QTest::newRow("leading zeros") << "01.02.03"
                                       << "1.2.3" << 0;
        // Numbers too large for 64 bits must still compare in their written order rather than
        // wrapping.
        QTest::newRow("huge numbers do not overflow") << "99999999999999999999999.0.0"
                                                      << "18446744073709551.0.0" << 1;
        QTest::newRow("huge build below next major") << "1.0.0+999999999"
                                                     << "2.0.0" << -1;
        QTest::newRow("empty") << ""
                               << "0.0.0+0" << 0;
    }
    void compareRanks() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // Reduces the result to -1, 0 or 1, so only its sign is checked, not its size.
        const auto signOf = [](int value) { return (value > 0) - (value < 0); };
        QCOMPARE(signOf(AppVersions::compare(a, b)), sign);
        // Swapping the arguments must flip the sign, so the order is consistent both ways.
        QCOMPARE(signOf(AppVersions::compare(b, a)), -sign);
    }

    // The macos object becomes a record. A null minimum falls back to "0.0.0+0", a missing
    // release_notes_url stays empty, and android given as a text is ignored without error.
    void fromJsonKeepsThisPlatform() {
        const auto versions = AppVersions::fromJson(
            jsonObject(R"({"macos": {"latest": "1.5.0+60", "minimum": null,)"
                       R"( "download_url": "https:\/\/dl/Velmio.dmg"},)"
                       R"( "ios": {"latest": "9.9.9"}, "android": "ignored", "windows": null})"));
        QVERIFY(versions.macos);
        QCOMPARE(versions.macos->latest, "1.5.0+60");
        QCOMPARE(versions.macos->minimum, "0.0.0+0");
        QCOMPARE(versions.macos->downloadUrl, "https://dl/Velmio.dmg");
        QCOMPARE(versions.macos->releaseNotesUrl, std::nullopt);
        QCOMPARE(versions.toJson().value("macos").toObject().value("latest").toString(),
                 "1.5.0+60");

        QVERIFY(!AppVersions::fromJson(jsonObject(R"({"ios": {}})")).macos);
        // macos given as a text rather than an object yields no record instead of an error.
        QVERIFY(!AppVersions::fromJson(jsonObject(R"({"macos": "1.0.0"})")).macos);
        // With no macos record, toJson writes null under "macos".
        QVERIFY(AppVersions{}.toJson().value("macos").isNull());
    }

    // A wrong type fails with the dotted platform.field path, and the windows row shows a platform
    // other than macos is type-checked too.
    void wrongTypesFail_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("path");
        QTest::newRow("latest a number") << R"({"macos": {"latest": 1}})"
                                         << "macos.latest";
        QTest::newRow("url an object") << R"({"macos": {"download_url": {}}})"
                                       << "macos.download_url";
        QTest::newRow("other platform checked too") << R"({"windows": {"minimum": false}})"
                                                    << "windows.minimum";
    }
    void wrongTypesFail() {
        QFETCH(QString, json);
        QFETCH(QString, path);
        try {
            AppVersions::fromJson(jsonObject(json));
            QFAIL("parsed");
        } catch (const ParseError& error) {
            // The path names both the platform and the field.
            QCOMPARE(error.path(), path);
        }
    }
};

// Builds main() with a QCoreApplication, so the tests need no GUI.
QTEST_GUILESS_MAIN(TestAppVersions)
#include "test_app_versions.moc"
