#pragma once

#include <QtGlobal>

#include <vector>

namespace velmio {

// The rows' heights and their cumulative offsets, so that the row at a given y is found by
// binary search. Offsets are recomputed lazily from the first changed row.
class RowOffsets {
public:
    int count() const { return int(m_heights.size()); }
    int height(int index) const { return m_heights[size_t(index)]; }
    qint64 top(int index) const;
    qint64 total() const;
    // The row that covers `y` (clamped to the first and last rows); -1 when there are none.
    int indexAt(qint64 y) const;

    void setHeight(int index, int height);
    void insert(int index, const std::vector<int>& heights);
    void remove(int index);
    void clear();

private:
    void ensure(size_t upTo) const;

    std::vector<int> m_heights;
    mutable std::vector<qint64> m_tops{0}; // m_tops[i] = sum of heights before row i
    mutable size_t m_valid = 1;            // m_tops[0, m_valid) are correct
};

} // namespace velmio
