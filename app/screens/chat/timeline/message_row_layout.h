#pragma once

#include "screens/chat/timeline/row_layout.h"
#include "screens/chat/timeline/timeline_context.h"
#include "screens/chat/timeline/timeline_row.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace velmio {

// A message row: the Markdown of its body and quote is parsed once, here; the geometry of
// its parts is computed for one width at a time and its height cached per width.
class MessageRowLayout final : public RowLayout {
public:
    enum class PartKind {
        Quote,
        Body,
        Preview,
        Attachment,
        AttachmentDelete,
        Poll,
        PollOption,
        Chip,
        Status // the read count, or whether an outgoing message waits or was refused
    };
    struct Part {
        PartKind kind;
        int index = -1;
        QRect rect; // relative to the row's top left
    };

    MessageRowLayout(TimelineRow row, TimelineContext context);

    void paint(QPainter& painter, const QRect& rect, const RowPaintState& state) override;
    TimelineHit hitTest(const QPoint& point, int width) override;
    QString accessibleText() const override;
    QTextDocument* selectableDocument() override { return m_body.get(); }
    QString copyText() override;
    TextSpot textSpotAt(const QPoint& point, int width) override;
    TextSpot textEnd() override;
    QString textBetween(TextSpot from, TextSpot to) override;
    QList<QUrl> imageUrls() const override;
    void releaseImages() override;
    void invalidate() override;

    // For the painter: the geometry at `width` (laid out on demand).
    const std::vector<Part>& partsAt(int width);
    const TimelineRow& row() const { return m_row; }
    const ChatMessage& message() const { return *m_row.message; }
    const TimelineContext& context() const { return m_context; }
    QString authorName() const;
    QString stamp() const;
    QTextDocument* quoteDocument() const { return m_quote.get(); }
    QUrl attachmentAddress(int index) const;
    QSize imageSize(int index, int maxWidth) const;
    QString previewSite(int index) const;
    // The index in reading order of the text that a part shows (quote, body, link card), or -1.
    int textPartOf(PartKind kind, int index = -1) const;
    // A link card is selected whole: the text it gives then.
    QString previewText(int index) const;
    // Where the quote's document is drawn inside the quote's box.
    static QPoint quoteTextOrigin(const QRect& box);
    // The author line's top and height and the column's left edge.
    static int columnLeft();
    static int authorLineHeight();
    static QFont font(int pixelSize, bool bold = false);

    // A height to use before the row is laid out: close enough that the scroll bar is sane.
    static int estimateHeight(const ChatMessage& message);

protected:
    int measure(int width) override;

private:
    void layOut(int width);
    int layOutQuote(int x, int y, int width);
    int layOutPreviews(int x, int y, int width);
    int layOutAttachments(int x, int y, int width);
    int layOutPoll(int x, int y, int width);
    int layOutChips(int x, int y, int width);
    void noteImage(const QUrl& url);
    QTextDocument* textDocument(int part) const;
    int textLength(int part) const;
    int textPositionIn(int part, const QPoint& point, const QRect& box) const;

    struct TextPart {
        PartKind kind;
        int index = -1;
    };

    TimelineRow m_row;
    TimelineContext m_context;
    std::unique_ptr<QTextDocument> m_body;
    bool m_bodyElided = false; // the body is too long to show whole
    std::unique_ptr<QTextDocument> m_quote;
    QHash<QUrl, QSize> m_imageSizes;   // natural sizes, kept after the pixmaps are released
    std::vector<TextPart> m_textParts; // the selectable texts in reading order
    std::vector<Part> m_parts;
    int m_partsWidth = -1;
    int m_partsHeight = 0;
};

} // namespace velmio
