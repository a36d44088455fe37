/*
 * Adds a height cache over each row's measure(), copy text taken from the row's selectable
 * document, and a default hit test that reports the whole row.
 */
#include "screens/chat/timeline/row_layout.h"

#include <QTextDocument>

namespace velmio {

int RowLayout::height(int width) {
    auto it = m_heights.constFind(width);
    if (it != m_heights.cend())
        return *it;
    // Measured only on a miss; invalidate() empties the cache so the next call measures again.
    const int value = measure(width);
    m_heights.insert(width, value);
    return value;
}

QString RowLayout::copyText() {
    QTextDocument* document = selectableDocument();
    return document ? document->toPlainText() : QString();
}

TimelineHit RowLayout::hitTest(const QPoint&, int) {
    return {TimelineHit::Kind::Row};
}

} // namespace velmio
