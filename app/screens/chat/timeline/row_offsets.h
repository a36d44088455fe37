#pragma once

#include <QtGlobal>

#include <vector>

namespace velmio {

// The rows' heights and their cumulative offsets: the row at a given y, a row's top and a
// change of one height all cost O(log n), and rows added at either end cost O(log n) each,
// however long the history. The heights sit in a Fenwick tree over slots with free room at
// both ends; the room doubles when one end runs out (amortised O(1) per row).
class RowOffsets {
public:
    int count() const { return m_count; }
    int height(int index) const { return m_heights[size_t(m_first + index)]; }
    qint64 top(int index) const { return prefix(m_first + index); }
    qint64 total() const { return top(m_count); }
    // The row that covers `y` (clamped to the first and last rows); -1 when there are none.
    int indexAt(qint64 y) const;

    void setHeight(int index, int height);
    void insert(int index, const std::vector<int>& heights);
    void remove(int index);
    void clear();

private:
    int capacity() const { return int(m_heights.size()); }
    qint64 prefix(int slot) const; // the sum of the heights of slots [0, slot)
    void add(int slot, qint64 delta);
    // Lays the rows out anew in `capacity` slots, the first at `first`.
    void relocate(int capacity, int first);

    std::vector<int> m_heights;   // per slot; free slots are 0 high
    std::vector<qint64> m_tree{}; // Fenwick tree over the slots, 1-based
    int m_first = 0;
    int m_count = 0;
};

} // namespace velmio
