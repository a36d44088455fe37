// The quick switcher's matching and order: which names a query finds, how well, and that
// rooms with unread messages come first.
#include "room_records.h"
#include "screens/switcher/switcher_ranking.h"

#include <QTest>

using namespace velmio;
using namespace velmio::test;
using namespace velmio::switcher;

// Registered so a data column can hold an optional tier. Empty means the name does not match.
Q_DECLARE_METATYPE(std::optional<velmio::switcher::MatchTier>)

namespace {

// Keeps the ranked order, so comparing id lists checks the order as well as membership.
QList<qint64> idsOf(const QList<Room>& rooms) {
    QList<qint64> ids;
    for (const Room& r : rooms)
        ids << r.id;
    return ids;
}

} // namespace

class TestSwitcherRanking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tier_data() {
        using Tier = std::optional<MatchTier>;
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Tier>("tier");
        // The tiers run from strongest to weakest: Exact, then Prefix, then Substring, then
        // Subsequence. An empty Tier means no match.
        QTest::newRow("exact") << "general"
                               << "general" << Tier(MatchTier::Exact);
        // Latin case is folded. The full-width row expects width to be folded too, so ｇｅｎ is a
        // prefix of General.
        QTest::newRow("exact ignores Latin case") << "GENERAL"
                                                  << "General" << Tier(MatchTier::Exact);
        QTest::newRow("full-width Latin") << "ｇｅｎ"
                                          << "General" << Tier(MatchTier::Prefix);
        QTest::newRow("prefix") << "gen"
                                << "general" << Tier(MatchTier::Prefix);
        QTest::newRow("substring") << "ner"
                                   << "general" << Tier(MatchTier::Substring);
        // A subsequence needs the query's letters in the same order with gaps allowed: g, n, l in
        // general. "lng" fails because l comes after both n and g.
        QTest::newRow("subsequence") << "gnl"
                                     << "general" << Tier(MatchTier::Subsequence);
        QTest::newRow("out of order") << "lng"
                                      << "general" << Tier();
        QTest::newRow("letter missing") << "genx"
                                        << "general" << Tier();
        QTest::newRow("kanji prefix") << "開発"
                                      << "開発チーム" << Tier(MatchTier::Prefix);
        QTest::newRow("kanji subsequence") << "開チ"
                                           << "開発チーム" << Tier(MatchTier::Subsequence);
        QTest::newRow("katakana substring") << "チーム"
                                            << "開発チーム" << Tier(MatchTier::Substring);
        // Half-width katakana is expected to match full-width, so ﾁｰﾑ finds チーム. Hiragana is not
        // mapped to katakana, and kana are not matched to kanji readings.
        QTest::newRow("half-width katakana") << "ﾁｰﾑ"
                                             << "開発チーム" << Tier(MatchTier::Substring);
        QTest::newRow("hiragana is not katakana") << "ちーむ"
                                                  << "開発チーム" << Tier();
        QTest::newRow("hiragana exact") << "ざつだん"
                                        << "ざつだん" << Tier(MatchTier::Exact);
        QTest::newRow("kana not read as kanji") << "かいはつ"
                                                << "開発" << Tier();
        // An empty or whitespace-only query matches every name at the lowest tier, so no room is
        // filtered out.
        QTest::newRow("empty query matches all") << ""
                                                 << "general" << Tier(MatchTier::Subsequence);
        QTest::newRow("blank query matches all") << "  "
                                                 << "general" << Tier(MatchTier::Subsequence);
    }

    void tier() {
        QFETCH(QString, query);
        QFETCH(QString, name);
        QFETCH(std::optional<MatchTier>, tier);
        QCOMPARE(matchTier(query, name), tier);
    }

    void order_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ids");
        // 1 design (read), 2 dev (unread), 3 devops (read), 4 d-e-v spread (unread),
        // 5 random (read), 6 開発 (unread).
        QTest::newRow("no query: unread first, then list order")
            << "" << QList<qint64>{2, 4, 6, 1, 3, 5};
        // For "dev", 2 is exact and unread, 4 (a-d-e-v) is only a subsequence but unread, and 3
        // (devops) is a read prefix. Unread status outranks tier, so 4 comes before 3. design has
        // no v, so it drops out.
        QTest::newRow("unread before a better read match") << "dev" << QList<qint64>{2, 4, 3};
        // For "de", the unread rooms 2 and 4 come first. Then the read rooms 1 and 3 follow; both
        // are prefix matches, so list order decides.
        QTest::newRow("unread, then read, each in list order") << "de" << QList<qint64>{2, 4, 1, 3};
        QTest::newRow("kanji") << "開" << QList<qint64>{6};
        QTest::newRow("no match") << "zzz" << QList<qint64>{};
    }

    void order() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ids);
        // Per the comment above, the third argument of groupRoom gives the unread count; rooms
        // without it are read.
        const QList<Room> rooms{groupRoom(1, "design"), groupRoom(2, "dev", 3),
                                groupRoom(3, "devops"), groupRoom(4, "a-d-e-v", 1),
                                groupRoom(5, "random"), groupRoom(6, "開発", 2)};
        // rankRooms both filters out non-matches and orders what is left.
        QCOMPARE(idsOf(rankRooms(rooms, query)), ids);
    }

    // All rooms are read, so tier alone decides: dev exact (4), devops prefix (3), xdevx substring
    // (1), dxexv subsequence (2).
    void readMatchesRankedByTier() {
        const QList<Room> rooms{groupRoom(1, "xdevx"), groupRoom(2, "dxexv"),
                                groupRoom(3, "devops"), groupRoom(4, "dev")};
        QCOMPARE(idsOf(rankRooms(rooms, "dev")), (QList<qint64>{4, 3, 1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestSwitcherRanking)
#include "test_switcher_ranking.moc"
