#pragma once

#include "screens/chat/timeline/row_paint_state.h"
#include "screens/chat/timeline/text_spot.h"
#include "screens/chat/timeline/timeline_hit.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QUrl>

class QPainter;
class QTextDocument;

namespace velmio {

// The layout object of one timeline row: built once per row value, asked for its height per
// width (cached), and laid out and painted only while the row is in view.
class RowLayout {
public:
    virtual ~RowLayout() = default;

    // The height at `width`; computed once per width until invalidate().
    int height(int width);
    bool hasHeight(int width) const { return m_heights.contains(width); }
    // Forget the cached heights (a picture in the row changed its size).
    virtual void invalidate() { m_heights.clear(); }

    // Paints the row into `rect` (the row's full width and height).
    virtual void paint(QPainter& painter, const QRect& rect, const RowPaintState& state) = 0;
    // `point` is relative to the row's top left; `width` the row's width.
    virtual TimelineHit hitTest(const QPoint& point, int width);
    // What a screen reader says for the row.
    virtual QString accessibleText() const = 0;

    // The body's document (none for rows without one).
    virtual QTextDocument* selectableDocument() { return nullptr; }
    // The text place nearest to `point` (relative to the row's top left, at `width`): a point
    // above or below the text takes its start or end, so a drag beyond the row still selects.
    // Invalid for rows without selectable text.
    virtual TextSpot textSpotAt(const QPoint& /*point*/, int /*width*/) { return {}; }
    // The end of the row's selectable text; its start is {0, 0}.
    virtual TextSpot textEnd() { return {}; }
    // The text between two places, in either order, its parts on lines of their own.
    virtual QString textBetween(TextSpot /*from*/, TextSpot /*to*/) { return {}; }
    // What copying the whole row gives.
    virtual QString copyText();

    // The pictures the row shows, and whether it holds them now.
    virtual QList<QUrl> imageUrls() const { return {}; }
    virtual void releaseImages() {}

protected:
    virtual int measure(int width) = 0;

private:
    QHash<int, int> m_heights;
};

} // namespace velmio
