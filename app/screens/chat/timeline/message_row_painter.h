#pragma once

#include "screens/chat/timeline/message_row_layout.h"

namespace velmio {

// Paints one message row from its layout; one painter per paint, thrown away afterwards.
class MessageRowPainter {
public:
    MessageRowPainter(MessageRowLayout& layout, QPainter& painter, const QRect& rect,
                      const RowPaintState& state);
    void paint();

private:
    static QColor blend(const QColor& from, const QColor& to, qreal level);
    void paintBackground();
    void paintAvatar();
    void paintAuthorLine();
    void paintQuote(const QRect& box);
    void paintBody(const QRect& box);
    // `textPart`: the document's index among the row's texts, for its share of the selection.
    void paintDocument(QTextDocument* document, const QPoint& origin, int textPart);
    void paintPreview(int index, const QRect& box);
    void paintAttachment(int index, const QRect& box);
    void paintImage(const QUrl& url, const QRect& box);
    void paintDeleteButton(const QRect& box);
    void paintPoll(const QRect& box);
    void paintPollOption(int index, const QRect& box);
    void paintChip(int index, const QRect& box);
    void paintBox(const QRect& box, bool withBar);

    MessageRowLayout& m_layout;
    QPainter& m_painter;
    QRect m_rect;
    RowPaintState m_state;
};

} // namespace velmio
