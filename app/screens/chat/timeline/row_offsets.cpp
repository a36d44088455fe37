/*
 * Keeps row heights in a slot array with free room at both ends, plus a 1-based Fenwick tree of
 * their sums. Row tops are prefix sums, and indexAt descends the tree by powers of two. Inserting
 * at either end fills free slots in place. An insert elsewhere or without room, and every removal,
 * rebuilds both arrays centred in a new power-of-two capacity.
 */
#include "screens/chat/timeline/row_offsets.h"

#include <algorithm>
#include <bit>

namespace velmio {

qint64 RowOffsets::prefix(int slot) const {
    qint64 sum = 0;
    // Each step drops the lowest set bit: prefix(6) adds tree[6], covering slots 4 and 5, then
    // tree[4], covering slots 0 to 3.
    for (int i = std::min(slot, capacity()); i > 0; i -= i & -i)
        sum += m_tree[size_t(i)];
    return sum;
}

void RowOffsets::add(int slot, qint64 delta) {
    for (int i = slot + 1; i <= capacity(); i += i & -i)
        m_tree[size_t(i)] += delta;
}

int RowOffsets::indexAt(qint64 y) const {
    if (m_count == 0)
        return -1;
    // The largest slot count whose prefix stays at or below y: the row at y starts there.
    int position = 0;
    qint64 remaining = y;
    for (int step = int(std::bit_floor(unsigned(capacity()))); step > 0; step >>= 1) {
        const int next = position + step;
        // A block is taken only while it fits under what is left of y, so position ends as the
        // number of leading slots whose heights sum to at most y; a y below 0 or past the total
        // clamps to the first or last row.
        if (next <= capacity() && m_tree[size_t(next)] <= remaining) {
            position = next;
            remaining -= m_tree[size_t(next)];
        }
    }
    return std::clamp(position - m_first, 0, m_count - 1);
}

void RowOffsets::setHeight(int index, int height) {
    const int slot = m_first + index;
    const int old = m_heights[size_t(slot)];
    if (old == height)
        return;
    m_heights[size_t(slot)] = height;
    add(slot, qint64(height) - old);
}

void RowOffsets::relocate(int newCapacity, int first) {
    std::vector<int> heights(size_t(newCapacity), 0);
    std::copy_n(m_heights.begin() + m_first, m_count, heights.begin() + first);
    m_heights = std::move(heights);
    m_first = first;
    // Linear construction of the tree.
    m_tree.assign(size_t(newCapacity) + 1, 0);
    // Each node adds its own slot, then passes its finished sum to its parent, which builds the
    // tree in O(n).
    for (int i = 1; i <= newCapacity; ++i) {
        m_tree[size_t(i)] += m_heights[size_t(i - 1)];
        const int parent = i + (i & -i);
        if (parent <= newCapacity)
            m_tree[size_t(parent)] += m_tree[size_t(i)];
    }
}

void RowOffsets::insert(int index, const std::vector<int>& heights) {
    const int added = int(heights.size());
    if (added == 0)
        return;
    const bool front = index == 0 && m_first >= added;
    const bool back = index == m_count && m_first + m_count + added <= capacity();
    if (!front && !back) {
        // Out of room, or a row inside: lay out afresh with room to spare at both ends.
        std::vector<int> rows(m_heights.begin() + m_first, m_heights.begin() + m_first + m_count);
        rows.insert(rows.begin() + index, heights.begin(), heights.end());
        // Twice the rows, at least 64, rounded up to a power of two: 10 rows get 64 slots, the
        // first at slot 27.
        const int newCapacity = int(std::bit_ceil(unsigned(std::max(64, 2 * int(rows.size())))));
        m_heights = std::move(rows);
        m_first = 0;
        m_count = int(m_heights.size());
        relocate(newCapacity, (newCapacity - m_count) / 2);
        return;
    }
    const int start = front ? m_first - added : m_first + m_count;
    for (int i = 0; i < added; ++i) {
        m_heights[size_t(start + i)] = heights[size_t(i)];
        add(start + i, heights[size_t(i)]);
    }
    if (front)
        m_first -= added;
    m_count += added;
}

void RowOffsets::remove(int index) {
    std::vector<int> rows(m_heights.begin() + m_first, m_heights.begin() + m_first + m_count);
    rows.erase(rows.begin() + index);
    clear();
    // Removing the only row leaves the cleared state, since inserting nothing returns early.
    insert(0, rows);
}

void RowOffsets::clear() {
    m_heights.clear();
    m_tree.assign(1, 0);
    m_first = 0;
    m_count = 0;
}

} // namespace velmio
