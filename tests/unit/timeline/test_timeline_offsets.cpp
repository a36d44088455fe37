// The rows' cumulative offsets against a plain list of heights, through rows added at either
// end (past the free room, so that the tree is laid out anew), inside, removed and resized.
#include "screens/chat/timeline/row_offsets.h"

#include <QRandomGenerator>
#include <QTest>

#include <numeric>

using namespace velmio;

// Keeps a RowOffsets and a std::vector of heights in step: every change goes to both, and compare
// derives from the vector what each query must return.
class TestTimelineOffsets : public QObject {
    Q_OBJECT

    static void compare(const RowOffsets& offsets, const std::vector<int>& heights) {
        // Counts are checked first, so the loop below asks only for rows that exist.
        QCOMPARE(offsets.count(), int(heights.size()));
        // Running sum of heights: heights {3, 5} give tops 0 and 3 and a total of 8.
        qint64 top = 0;
        for (int i = 0; i < int(heights.size()); ++i) {
            QCOMPARE(offsets.height(i), heights[size_t(i)]);
            QCOMPARE(offsets.top(i), top);
            // The first and last position of each row must map back to that row; with heights {3,
            // 5}, positions 3 and 7 both give row 1.
            QCOMPARE(offsets.indexAt(top), i);
            QCOMPARE(offsets.indexAt(top + heights[size_t(i)] - 1), i);
            top += heights[size_t(i)];
        }
        QCOMPARE(offsets.total(), top);
        // The clamping checks are skipped when empty, because an empty RowOffsets answers -1.
        if (!heights.empty()) {
            // Positions before the first row clamp to row 0, and positions past the end clamp to
            // the last row.
            QCOMPARE(offsets.indexAt(-50), 0);
            QCOMPARE(offsets.indexAt(top + 1000), int(heights.size()) - 1);
        }
    }

private Q_SLOTS:
    // With no rows, position 0 finds no row (-1) and the total is zero.
    void emptyHasNoRow() {
        RowOffsets offsets;
        QCOMPARE(offsets.indexAt(0), -1);
        QCOMPARE(offsets.total(), 0);
    }

    void matchesPlainHeights() {
        // A fixed seed makes every run take the same 300 steps, so a failure can be replayed.
        QRandomGenerator random(7);
        RowOffsets offsets;
        std::vector<int> heights;
        // Heights run from 1 to 300 and are never 0, so each row covers at least one position and
        // indexAt(top + h - 1) stays inside row i.
        auto someHeights = [&](int n) {
            std::vector<int> added;
            for (int i = 0; i < n; ++i)
                added.push_back(1 + int(random.bounded(300)));
            return added;
        };
        for (int round = 0; round < 300; ++round) {
            const int op = int(random.bounded(5));
            // An empty list forces an insert, because the later branches pick a row with
            // bounded(size), which needs a positive bound.
            if (op == 0 || heights.empty()) { // a page of older rows
                const auto added = someHeights(1 + int(random.bounded(60)));
                offsets.insert(0, added);
                heights.insert(heights.begin(), added.begin(), added.end());
            } else if (op == 1) { // live rows
                const auto added = someHeights(1 + int(random.bounded(3)));
                // Inserting at count() appends after the last row.
                offsets.insert(offsets.count(), added);
                heights.insert(heights.end(), added.begin(), added.end());
            } else if (op == 2) {
                // at lies in [0, size), so the two rows always go before an existing row.
                const int at = int(random.bounded(int(heights.size())));
                const auto added = someHeights(2);
                offsets.insert(at, added);
                heights.insert(heights.begin() + at, added.begin(), added.end());
            } else if (op == 3) {
                const int at = int(random.bounded(int(heights.size())));
                offsets.remove(at);
                heights.erase(heights.begin() + at);
            } else {
                const int at = int(random.bounded(int(heights.size())));
                const int height = 1 + int(random.bounded(500));
                offsets.setHeight(at, height);
                heights[size_t(at)] = height;
            }
            // A full check on rounds 0, 25, …, 275 keeps the run short; the check after the loop
            // covers the final state.
            if (round % 25 == 0)
                compare(offsets, heights);
        }
        compare(offsets, heights);
        // After clear() the offsets must match an empty list again.
        offsets.clear();
        compare(offsets, {});
    }
};

QTEST_GUILESS_MAIN(TestTimelineOffsets)
#include "test_timeline_offsets.moc"
