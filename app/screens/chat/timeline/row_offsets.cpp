#include "screens/chat/timeline/row_offsets.h"

#include <algorithm>

namespace velmio {

void RowOffsets::ensure(size_t upTo) const {
    m_tops.resize(m_heights.size() + 1);
    for (; m_valid <= upTo && m_valid < m_tops.size(); ++m_valid)
        m_tops[m_valid] = m_tops[m_valid - 1] + m_heights[m_valid - 1];
}

qint64 RowOffsets::top(int index) const {
    ensure(size_t(index));
    return m_tops[size_t(index)];
}

qint64 RowOffsets::total() const {
    return top(count());
}

int RowOffsets::indexAt(qint64 y) const {
    if (m_heights.empty())
        return -1;
    ensure(m_heights.size());
    // The last top that is at or above y.
    const auto it = std::upper_bound(m_tops.begin(), m_tops.end() - 1, y);
    return std::clamp(int(it - m_tops.begin()) - 1, 0, count() - 1);
}

void RowOffsets::setHeight(int index, int height) {
    if (m_heights[size_t(index)] == height)
        return;
    m_heights[size_t(index)] = height;
    m_valid = std::min(m_valid, size_t(index) + 1);
}

void RowOffsets::insert(int index, const std::vector<int>& heights) {
    m_heights.insert(m_heights.begin() + index, heights.begin(), heights.end());
    m_valid = std::min(m_valid, size_t(index) + 1);
}

void RowOffsets::remove(int index) {
    m_heights.erase(m_heights.begin() + index);
    m_valid = std::min(m_valid, size_t(index) + 1);
}

void RowOffsets::clear() {
    m_heights.clear();
    m_valid = 1;
}

} // namespace velmio
