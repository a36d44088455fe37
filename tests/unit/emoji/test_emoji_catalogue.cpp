// The emoji catalogue as generated from emoji-test.txt and CLDR's annotations, its search in
// Japanese and English, and the recent list kept in the preferences.
#include "screens/chat/emoji/emoji_catalogue.h"
#include "screens/chat/emoji/emoji_recents.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace velmio;

namespace {

// Every helper and test reads the catalogue through EmojiCatalogue::instance(), so all checks in
// this suite look at the same entries and groups.
const EmojiCatalogue& catalogue() {
    return EmojiCatalogue::instance();
}

// indexOf's result goes straight into at() with no check for -1, so entryOf is only used with
// emoji that the tests expect to be in the catalogue.
const EmojiCatalogue::Entry& entryOf(const QString& emoji) {
    return catalogue().at(catalogue().indexOf(emoji));
}

} // namespace

class TestEmojiCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The organisation and application names decide which preferences the default-constructed
    // QSettings in init and the recents tests open, keeping them apart from any other program's
    // settings.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("velmio-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("test_emoji_catalogue"));
    }

    // Preferences are wiped before each test, because the recents test begins by expecting an
    // empty list and the stored-recents test writes its own values.
    void init() { QSettings().clear(); }

    void onlyFullyQualifiedEmojiWithTonesUnderTheirBase() {
        QVERIFY2(catalogue().count() > 1500, qPrintable(QString::number(catalogue().count())));
        QCOMPARE(catalogue().groups().size(), 9); // the components group is left out
        QCOMPARE(catalogue().groups().first().label, QStringLiteral("スマイリーと感情"));
        QCOMPARE(catalogue().groups().last().label, QStringLiteral("旗"));
        // The heart is kept in its fully-qualified form; the bare one finds the same entry.
        QCOMPARE(entryOf(QStringLiteral("❤")).emoji, QStringLiteral("❤️"));
        // A lone tone modifier is no entry of its own; it only ever appears appended by withTone.
        QCOMPARE(catalogue().indexOf(QStringLiteral("🏽")), -1);
        int grouped = 0;
        for (int i = 0; i < catalogue().count(); ++i) {
            const auto& entry = catalogue().at(i);
            // The range 0x1F3FB to 0x1F3FF covers the five Unicode skin-tone modifiers; no stored
            // emoji may contain any of them, so toned forms exist only through withTone.
            for (char32_t tone = 0x1F3FB; tone <= 0x1F3FF; ++tone)
                QVERIFY2(!entry.emoji.contains(QString::fromUcs4(&tone, 1)),
                         qPrintable(entry.emoji));
            // Each entry's group index must point back to a group whose entry list holds that
            // entry's index.
            QVERIFY(catalogue().groups().at(entry.group).entries.contains(i));
            // hasTones() adds as 0 or 1, so grouped counts the entries that take tones.
            grouped += entry.hasTones();
        }
        QVERIFY(grouped > 200);
        const auto& wave = entryOf(QStringLiteral("👋"));
        QVERIFY(wave.hasTones());
        QCOMPARE(wave.withTone(0), QStringLiteral("👋"));
        // Tone n appends modifier 0x1F3FB + n - 1, so tone 3 appends U+1F3FD; tone 0 leaves the
        // base untouched.
        QCOMPARE(wave.withTone(3), QStringLiteral("👋🏽"));
        // A toned form resolves to the index of its base entry, so any of the five tones of the
        // wave finds the same row.
        QCOMPARE(catalogue().indexOf(QStringLiteral("👋🏿")),
                 catalogue().indexOf(QStringLiteral("👋")));
        QCOMPARE(entryOf(QStringLiteral("😀")).withTone(4), QStringLiteral("😀"));
        // Two people of different tones have no place in a one-tone chooser.
        QCOMPARE(catalogue().indexOf(QStringLiteral("🧑🏻‍🤝‍🧑🏿")), -1);
        // Two people of one tone resolve to the base form without modifiers, unlike the mixed pair
        // above.
        QCOMPARE(entryOf(QStringLiteral("🧑🏻‍🤝‍🧑🏻")).emoji,
                 QStringLiteral("🧑‍🤝‍🧑"));
    }

    void namesAreJapanese() {
        QCOMPARE(entryOf(QStringLiteral("😀")).name(), QStringLiteral("にっこり笑う"));
        QCOMPARE(entryOf(QStringLiteral("👍")).nameEn, QStringLiteral("thumbs up"));
        for (int i = 0; i < catalogue().count(); ++i)
            QVERIFY2(!catalogue().at(i).name().isEmpty(), qPrintable(catalogue().at(i).emoji));
    }

    void search_data() {
        QTest::addColumn<QString>("query");
        // The first column is the query, the second an emoji that must be among the results, the
        // third whether it must be the first of them.
        QTest::addColumn<QString>("expected"); // among the results; empty: no results at all
        QTest::addColumn<bool>("first");       // and the first of them
        QTest::newRow("japanese keyword") << "笑顔"
                                          << "😄" << false;
        QTest::newRow("latin in capitals") << "SMILE"
                                           << "😃" << false;
        QTest::newRow("hiragana finds katakana") << "すまいる"
                                                 << "😀" << false;
        QTest::newRow("english name first") << "thumbs up"
                                            << "👍" << true;
        QTest::newRow("every word must match") << "ハート 赤"
                                               << "❤️" << true;
        QTest::newRow("surrounding blanks") << "  pizza "
                                            << "🍕" << true;
        QTest::newRow("nothing") << "zzqqxx"
                                 << "" << false;
        // A query of blanks only counts as empty and gives no results, not the whole catalogue.
        QTest::newRow("blank") << "   "
                               << "" << false;
    }

    void search() {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        QFETCH(bool, first);
        const QList<int> found = catalogue().search(query);
        if (expected.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        const int index = catalogue().indexOf(expected);
        // The test looks for the expected emoji's index, so a result whose text differs only in
        // its qualifier form still counts.
        QVERIFY2(found.contains(index), qPrintable(query));
        if (first)
            QCOMPARE(catalogue().at(found.first()).emoji, expected);
    }

    void recentsMostRecentFirstOnceAndBounded() {
        QVERIFY(EmojiRecents::load().isEmpty());
        // Noting 👍, 🎉, 👍 moves the repeated 👍 back to the front instead of adding it twice, and
        // text that is not in the catalogue is ignored.
        EmojiRecents::note(QStringLiteral("👍"));
        EmojiRecents::note(QStringLiteral("🎉"));
        EmojiRecents::note(QStringLiteral("👍"));
        EmojiRecents::note(QStringLiteral("not an emoji"));
        QCOMPARE(EmojiRecents::load(), (QStringList{QStringLiteral("👍"), QStringLiteral("🎉")}));
        const auto& smileys = catalogue().groups().first().entries;
        // This needs the smileys group to hold at least limit + 5 entries; after limit + 5 new
        // notes the list keeps only the last limit, newest first, so the entry at limit + 4 leads
        // and 👍 has been pushed out.
        for (int i = 0; i < EmojiRecents::limit + 5; ++i)
            EmojiRecents::note(catalogue().at(smileys.at(i)).emoji);
        const QStringList recents = EmojiRecents::load();
        QCOMPARE(recents.size(), EmojiRecents::limit);
        QCOMPARE(recents.first(), catalogue().at(smileys.at(EmojiRecents::limit + 4)).emoji);
        QVERIFY(!recents.contains(QStringLiteral("👍")));
    }

    void storedRecentsAreCheckedWhenRead() {
        QStringList stored{QStringLiteral("👍"), QStringLiteral("<script>"), QStringLiteral("👍"),
                           QStringLiteral("👋🏽")};
        for (int i = 0; i < 100; ++i)
            stored << QStringLiteral("🎉");
        // Stored values are read back through load(): duplicates go, the non-emoji text is
        // dropped, the toned wave is kept as it stands, and a hundred 🎉 become one.
        QSettings().setValue(QStringLiteral("emoji/recent"), stored);
        // A stored tone of 42 is out of range and reads back as 0, while 5 is accepted by setTone
        // and read back unchanged.
        QSettings().setValue(QStringLiteral("emoji/tone"), 42);
        QCOMPARE(EmojiRecents::load(), (QStringList{QStringLiteral("👍"), QStringLiteral("👋🏽"),
                                                    QStringLiteral("🎉")}));
        QCOMPARE(EmojiRecents::tone(), 0);
        EmojiRecents::setTone(5);
        QCOMPARE(EmojiRecents::tone(), 5);
    }
};

// QTEST_GUILESS_MAIN only creates a QCoreApplication, which is all the catalogue and QSettings
// need here.
QTEST_GUILESS_MAIN(TestEmojiCatalogue)
#include "test_emoji_catalogue.moc"
