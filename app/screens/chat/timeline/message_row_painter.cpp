/*
 * Draws one message row from the geometry MessageRowLayout computed for the row's width. paint
 * fills the background in the caller's coordinates and then translates to the row's top left, so
 * the Part rects, which are relative to the row, are used as they are. After the avatar and author
 * line, each part is drawn in layout order, and the focus frame is drawn last, after the
 * translation is undone. Text documents get the code grounds and quote bars that
 * MarkdownDocumentBuilder marks as block properties, and the selection that RowPaintState reports
 * for the matching text part index. Pictures are requested from the context's image source during
 * painting, with placeholders until they are ready.
 */
#include "screens/chat/timeline/message_row_painter.h"

#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/link_preview_text.h"
#include "screens/chat/timeline/markdown_document_builder.h"
#include "theme/app_theme.h"
#include "widgets/user_avatar.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

namespace velmio {

namespace {

const TimelinePalette& pal() {
    return appTheme().timeline;
}

using Kind = MessageRowLayout::PartKind;

} // namespace

// Only references are kept, so a painter must not outlive the call; MessageRowLayout::paint builds
// one per call.
MessageRowPainter::MessageRowPainter(MessageRowLayout& layout, QPainter& painter, const QRect& rect,
                                     const RowPaintState& state)
    : m_layout(layout)
    , m_painter(painter)
    , m_rect(rect)
    , m_state(state) {}

// save and restore keep the translation and render hints from leaking to the caller. The focus
// frame is drawn in m_rect's own coordinates, inset 1 px so the 2 px pen stays inside the row.
void MessageRowPainter::paint() {
    m_painter.save();
    paintBackground();
    m_painter.translate(m_rect.topLeft());
    paintAvatar();
    paintAuthorLine();
    // Uses m_rect's width, so the painter draws the geometry of the same width the row was
    // measured at; another width would lay the row out again.
    for (const auto& part : m_layout.partsAt(m_rect.width())) {
        switch (part.kind) {
        case Kind::Quote:
            paintQuote(part.rect);
            break;
        case Kind::Body:
            paintBody(part.rect);
            break;
        case Kind::Preview:
            paintPreview(part.index, part.rect);
            break;
        case Kind::Attachment:
            paintAttachment(part.index, part.rect);
            break;
        case Kind::AttachmentDelete:
            paintDeleteButton(part.rect);
            break;
        case Kind::Poll:
            paintPoll(part.rect);
            break;
        case Kind::PollOption:
            paintPollOption(part.index, part.rect);
            break;
        case Kind::Chip:
            paintChip(part.index, part.rect);
            break;
        case Kind::Status:
            m_painter.setFont(MessageRowLayout::font(pal().smallPixelSize + 1));
            m_painter.setPen(m_layout.row().statusIsError() ? pal().danger : pal().readCount);
            m_painter.drawText(part.rect, Qt::AlignLeft | Qt::AlignVCenter,
                               m_layout.row().statusLine());
            break;
        }
    }
    m_painter.restore();
    if (m_state.focused) {
        m_painter.save();
        m_painter.setPen(QPen(pal().focusFrame, 2));
        m_painter.drawRect(m_rect.adjusted(1, 1, -1, -1));
        m_painter.restore();
    }
}

// The ground between two looks, `level` of the way from `from` to `to`.
QColor MessageRowPainter::blend(const QColor& from, const QColor& to, qreal level) {
    const auto mix = [level](float a, float b) { return a + (b - a) * float(level); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// Pinned rows ignore hover and get a bar on the left. The highlight is drawn over either ground,
// with the palette's alpha scaled by highlightLevel, so a level of 0.5 halves it.
void MessageRowPainter::paintBackground() {
    const ChatMessage& message = m_layout.message();
    if (message.isPinned()) {
        m_painter.fillRect(m_rect, pal().pinnedBackground);
        m_painter.fillRect(QRect(m_rect.topLeft(), QSize(pal().pinnedBarWidth, m_rect.height())),
                           pal().pinnedBar);
    } else {
        m_painter.fillRect(m_rect,
                           blend(pal().rowBackground, pal().rowHovered, m_state.hoverLevel));
    }
    if (m_state.highlightLevel > 0) {
        QColor highlight = pal().highlightBackground;
        highlight.setAlphaF(highlight.alphaF() * float(m_state.highlightLevel));
        m_painter.save();
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(highlight);
        m_painter.drawRoundedRect(m_rect, 6, 6);
        m_painter.restore();
    }
}

// A user counts as online only with an id of 1 or more, and as away only while online. The avatar
// is requested on every paint, and the picture stays null until the source has it.
void MessageRowPainter::paintAvatar() {
    const ChatMessage& message = m_layout.message();
    const TimelineContext& context = m_layout.context();
    UserAvatar::Options avatar;
    avatar.name = m_layout.authorName();
    avatar.size = pal().avatarSize;
    avatar.online = message.userId >= 1 && context.online.contains(message.userId);
    avatar.away = avatar.online && context.away.contains(message.userId);
    QPixmap picture;
    if (message.user && message.user->avatarUrl && !message.user->avatarUrl->isEmpty() &&
        context.images) {
        const QUrl url(*message.user->avatarUrl);
        context.images->request(url, false);
        picture = context.images->pixmap(url);
    }
    UserAvatar::paint(m_painter, QPointF(pal().rowPadding, pal().rowPadding), avatar, picture);
}

// Space for the stamp, the edited label and 60 px more is reserved first, so a long name is elided
// rather than pushing the stamp out. The name always keeps at least 20 px.
void MessageRowPainter::paintAuthorLine() {
    const ChatMessage& message = m_layout.message();
    const int top = pal().rowPadding;
    const int height = MessageRowLayout::authorLineHeight();
    int x = MessageRowLayout::columnLeft();
    const int right = m_rect.width() - pal().rowPadding;
    const QFont small = MessageRowLayout::font(pal().smallPixelSize + 1);
    const QString stamp = m_layout.stamp();
    const int tail =
        QFontMetrics(small).horizontalAdvance(stamp + QStringLiteral(" (編集済み)")) + 60;

    const QFont bold = MessageRowLayout::font(pal().bodyPixelSize, true);
    m_painter.setFont(bold);
    m_painter.setPen(pal().text);
    const QString name = QFontMetrics(bold).elidedText(m_layout.authorName(), Qt::ElideRight,
                                                       qMax(20, right - x - tail));
    const QRect line(x, top, right - x, height);
    m_painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, name);
    x += QFontMetrics(bold).horizontalAdvance(name) + 6;

    m_painter.setFont(small);
    const QFontMetrics metrics(small);
    // The bot badge is a rounded box inset 3 px from the line's top and bottom, drawn where the
    // name ends.
    if (message.user && message.user->isBot) {
        const QString badge = QStringLiteral("(bot)");
        const QRect box(x, top + 3, metrics.horizontalAdvance(badge) + 8, height - 6);
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(pal().botBadge);
        m_painter.drawRoundedRect(box, 3, 3);
        m_painter.setPen(pal().onBotBadge);
        m_painter.drawText(box, Qt::AlignCenter, badge);
        x = box.right() + 6;
    }
    m_painter.setPen(pal().secondaryText);
    // A space separates the stamp and the edited label only when there is a stamp.
    QString trailer = stamp;
    if (message.isEdited())
        trailer +=
            (trailer.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("(編集済み)");
    m_painter.drawText(QRect(x, top, right - x, height), Qt::AlignLeft | Qt::AlignVCenter, trailer);
    x += metrics.horizontalAdvance(trailer) + 6;
    // The pin goes after the trailer's measured width.
    if (message.isPinned()) { // a small pin: head and needle, in gold
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setPen(QPen(pal().accent, 1.5));
        m_painter.setBrush(pal().accent);
        const int cy = top + height / 2;
        m_painter.drawEllipse(QPointF(x + 5, cy - 3), 3.5, 3.5);
        m_painter.drawLine(QPointF(x + 5, cy), QPointF(x + 5, cy + 7));
    }
}

// Shared by quotes and link cards (with the accent bar) and polls (without). It leaves
// antialiasing on and the pen and brush changed for the caller.
void MessageRowPainter::paintBox(const QRect& box, bool withBar) {
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(pal().boxBackground);
    m_painter.drawRoundedRect(box, pal().boxRadius, pal().boxRadius);
    if (withBar)
        m_painter.fillRect(QRect(box.topLeft(), QSize(pal().barWidth, box.height())), pal().accent);
}

// The author name sits 6 px down, one small line high, and ends 10 px before the box's right edge.
// The document goes to quoteTextOrigin, the same origin textPositionIn uses for hit testing.
void MessageRowPainter::paintQuote(const QRect& box) {
    paintBox(box, true);
    const QuotedMessage& quoted = *m_layout.message().quotedMessage;
    const QFont small = MessageRowLayout::font(pal().smallPixelSize);
    m_painter.setFont(small);
    m_painter.setPen(pal().secondaryText);
    const int x = box.left() + pal().barWidth + 10;
    const int lineH = QFontMetrics(small).lineSpacing();
    m_painter.drawText(QRect(x, box.top() + 6, box.width() - x + box.left() - 10, lineH),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       quoted.user ? quoted.user->name : QString());
    if (QTextDocument* document = m_layout.quoteDocument())
        paintDocument(document, MessageRowLayout::quoteTextOrigin(box),
                      m_layout.textPartOf(Kind::Quote));
}

// The body document is drawn at the part's top left, the origin hitTest and textPositionIn use
// too.
void MessageRowPainter::paintBody(const QRect& box) {
    paintDocument(m_layout.selectableDocument(), box.topLeft(), m_layout.textPartOf(Kind::Body));
}

// The first pass draws grounds and bars under each block before the text is drawn over them. A
// code ground reaches 8 px left of the block's left margin and 4 px above its top margin; its
// height leaves out both margins and adds 8. Quote bars go one per depth level, 12 px apart,
// starting at x 0.
void MessageRowPainter::paintDocument(QTextDocument* document, const QPoint& origin, int textPart) {
    m_painter.save();
    m_painter.translate(origin);
    auto* layout = document->documentLayout();
    // Grounds and bars that QTextDocument cannot draw itself: rounded code blocks, quote bars.
    m_painter.setRenderHint(QPainter::Antialiasing);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        const QRectF bounds = layout->blockBoundingRect(block);
        if (format.hasProperty(MarkdownDocumentBuilder::CodeBlockProperty)) {
            const QRectF ground(bounds.left() + format.leftMargin() - 8,
                                bounds.top() + format.topMargin() - 4,
                                bounds.width() - format.leftMargin() + 8,
                                bounds.height() - format.topMargin() - format.bottomMargin() + 8);
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(pal().codeBackground);
            m_painter.drawRoundedRect(ground, pal().codeRadius, pal().codeRadius);
        }
        const int depth = format.intProperty(MarkdownDocumentBuilder::QuoteDepthProperty);
        for (int level = 0; level < depth; ++level)
            m_painter.fillRect(QRectF(level * 12, bounds.top(), pal().barWidth, bounds.height()),
                               pal().accent);
    }
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, pal().text);
    // The length leaves out the closing paragraph separator, and both ends of the selection are
    // clamped to it.
    const int length = document->characterCount() - 1;
    if (const auto range = m_state.selectionIn(textPart, length)) {
        QTextCursor cursor(document);
        cursor.setPosition(qMin(range->first, length));
        cursor.setPosition(qMin(range->second, length), QTextCursor::KeepAnchor);
        QTextCharFormat selected;
        selected.setBackground(pal().selection);
        context.selections.append({cursor, selected});
    }
    layout->draw(&m_painter, context);
    m_painter.restore();
}

// The text lines come from linkPreviewText at the box's width, so they wrap as they did when the
// height was measured. A card is selected whole: any selection in its part fills behind the whole
// text block.
void MessageRowPainter::paintPreview(int index, const QRect& box) {
    const LinkPreview& preview = m_layout.message().linkPreviews.at(index);
    const LinkPreviewText text = linkPreviewText(preview, box.width());
    paintBox(box, true);
    int y = box.top() + 8;
    const int x = box.left() + pal().barWidth + 10;
    const int part = m_layout.textPartOf(Kind::Preview, index);
    if (m_state.selectionIn(part, int(m_layout.previewText(index).size())))
        m_painter.fillRect(QRect(x - 2, y - 2, text.textWidth + 4, text.height + 4),
                           pal().selection);
    auto drawLines = [&](const QStringList& lines, const QFont& font, const QColor& colour) {
        m_painter.setFont(font);
        m_painter.setPen(colour);
        const int h = QFontMetrics(font).lineSpacing();
        for (const QString& line : lines) {
            m_painter.drawText(QRect(x, y, text.textWidth, h), Qt::AlignLeft | Qt::AlignVCenter,
                               line);
            y += h;
        }
    };
    if (!text.site.isEmpty()) {
        drawLines({text.site}, MessageRowLayout::font(pal().smallPixelSize), pal().secondaryText);
        y += 2;
    }
    QFont title = MessageRowLayout::font(pal().bodyPixelSize, true);
    title.setUnderline(true);
    drawLines(text.title, title, pal().link);
    if (!text.title.isEmpty())
        y += 2;
    drawLines(text.description, MessageRowLayout::font(13), pal().text);
    const TimelineContext& context = m_layout.context();
    if (text.hasImage && context.images) {
        const QUrl url(*preview.image);
        context.images->request(url, false); // a preview picture never carries the token
        const QPixmap pixmap = context.images->pixmap(url);
        if (!pixmap.isNull()) {
            const QRect target(box.right() - 10 - pal().previewImage, box.top() + 8,
                               pal().previewImage, pal().previewImage);
            // The picture fills a previewImage square and is cropped around its centre. A 200×100
            // pixmap into a 64×64 target scales to 128×64, so the source is 64 × 200 / 128 = 100,
            // a 100×100 square in the pixmap's centre.
            const QSize scaled =
                pixmap.size().scaled(target.size(), Qt::KeepAspectRatioByExpanding);
            QRect source(QPoint(), target.size() * pixmap.width() / qMax(1, scaled.width()));
            source.moveCenter(pixmap.rect().center());
            m_painter.drawPixmap(target, pixmap, source);
        }
    }
}

// Image attachments are drawn by paintImage; other files get a bordered card with an icon tile,
// the name, the size and a download symbol. The right edge of the text leaves 60 px when a delete
// button can sit there and 34 px otherwise; the download symbol is centred 14 px past that edge.
void MessageRowPainter::paintAttachment(int index, const QRect& box) {
    const MessageAttachment& attachment = m_layout.message().attachments.at(index);
    const AttachmentKind kind = attachmentKind(attachment);
    if (kind == AttachmentKind::Image) {
        paintImage(m_layout.attachmentAddress(index), box);
        return;
    }
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(pal().border, 1));
    m_painter.setBrush(pal().rowBackground);
    m_painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), pal().boxRadius,
                              pal().boxRadius);
    const auto colours = attachmentIconColors(kind);
    const QRect tile(box.left() + 8, box.top() + 8, pal().fileIcon, pal().fileIcon);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(colours.background);
    m_painter.drawRoundedRect(tile, 8, 8);
    m_painter.setPen(colours.icon);
    m_painter.setFont(MessageRowLayout::font(12, true));
    m_painter.drawText(tile, Qt::AlignCenter, attachmentIcon(kind).glyph);
    const int x = tile.right() + 10;
    const int right = box.right() - (m_layout.row().permissions.canDeleteAttachments ? 60 : 34);
    const QFont bold = MessageRowLayout::font(pal().bodyPixelSize, true);
    m_painter.setFont(bold);
    m_painter.setPen(pal().text);
    const QString size = formatSize(attachment.sizeBytes);
    // Without a size, the name is centred in the card (18 px down); with one, the name moves up to
    // 9 px and the size goes at 29 px.
    const QRect nameRect(x, box.top() + (size.isEmpty() ? 18 : 9), right - x, 20);
    m_painter.drawText(
        nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(bold).elidedText(attachment.originalName, Qt::ElideRight, nameRect.width()));
    if (!size.isEmpty()) {
        m_painter.setFont(MessageRowLayout::font(pal().smallPixelSize + 1));
        m_painter.setPen(pal().secondaryText);
        m_painter.drawText(QRect(x, box.top() + 29, right - x, 18),
                           Qt::AlignLeft | Qt::AlignVCenter, size);
    }
    m_painter.setPen(QPen(pal().secondaryText, 1.5)); // the download symbol: an arrow onto a line
    const QPointF c(right + 14, box.center().y());
    m_painter.drawLine(c + QPointF(0, -7), c + QPointF(0, 4));
    m_painter.drawLine(c + QPointF(-4, 0), c + QPointF(0, 4));
    m_painter.drawLine(c + QPointF(4, 0), c + QPointF(0, 4));
    m_painter.drawLine(c + QPointF(-6, 8), c + QPointF(6, 8));
}

// The state is read before this paint's request. A ready picture is clipped to the rounded box,
// scaled to the box, whose aspect imageSize already fixed, and given a 1 px border inset by half a
// pixel so the line lands on whole pixels. Anything else gets a placeholder, a broken frame or a
// progress ring.
void MessageRowPainter::paintImage(const QUrl& url, const QRect& box) {
    const TimelineContext& context = m_layout.context();
    const auto state =
        context.images ? context.images->state(url) : TimelineImageSource::State::Loading;
    if (context.images)
        context.images->request(url, true);
    m_painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap pixmap = context.images ? context.images->pixmap(url) : QPixmap();
    if (state == TimelineImageSource::State::Ready && !pixmap.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(box, pal().boxRadius, pal().boxRadius);
        m_painter.save();
        m_painter.setClipPath(clip);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.drawPixmap(box, pixmap);
        m_painter.restore();
        m_painter.setPen(QPen(pal().border, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), pal().boxRadius,
                                  pal().boxRadius);
        return;
    }
    const bool broken = state == TimelineImageSource::State::Failed;
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(broken ? pal().brokenImage : pal().progressBox);
    m_painter.drawRoundedRect(box, pal().boxRadius, pal().boxRadius);
    m_painter.setPen(QPen(pal().secondaryText, 2));
    m_painter.setBrush(Qt::NoBrush);
    const QPointF c = QRectF(box).center();
    if (broken) { // a picture frame with a crack
        const QRectF frame(c.x() - 12, c.y() - 10, 24, 20);
        m_painter.drawRect(frame);
        m_painter.drawLine(QPointF(c.x() - 2, frame.top()), QPointF(c.x() + 3, frame.bottom()));
    } else { // a progress ring
        // Qt gives arc angles in sixteenths of a degree: the ring starts at twelve o'clock and
        // runs 270 degrees clockwise.
        m_painter.drawArc(QRectF(c.x() - 12, c.y() - 12, 24, 24), 90 * 16, -270 * 16);
    }
}

// A round button with a cross inset 7 px; in the 22 px box from layOutAttachments the cross spans
// 8 px.
void MessageRowPainter::paintDeleteButton(const QRect& box) {
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(pal().border);
    m_painter.drawEllipse(box);
    m_painter.setPen(QPen(pal().text, 1.5));
    const QRectF cross = QRectF(box).adjusted(7, 7, -7, -7);
    m_painter.drawLine(cross.topLeft(), cross.bottomRight());
    m_painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void MessageRowPainter::paintPoll(const QRect& box) {
    paintBox(box, false);
    const Poll& poll = *m_layout.message().poll;
    const QFont bold = MessageRowLayout::font(pal().bodyPixelSize, true);
    // Matches the heading height layOutPoll reserves: a bold body line plus 8.
    const int h = QFontMetrics(bold).lineSpacing() + 8;
    const QRect heading(box.left() + 12, box.top() + 10, box.width() - 24, h);
    m_painter.setPen(QPen(pal().accent, 2)); // the poll icon: three bars
    // Bars sit 5 px apart from one baseline. Their tops rise by 2, 6 and 4 px above the centre,
    // giving heights of 8, 12 and 10 px.
    for (int i = 0; i < 3; ++i)
        m_painter.drawLine(heading.left() + 3 + 5 * i, heading.center().y() + 6,
                           heading.left() + 3 + 5 * i, heading.center().y() - 2 - 3 * (i % 2) - i);
    int x = heading.left() + 22;
    QString chip;
    if (poll.multiple)
        chip = QStringLiteral("複数選択可");
    const QFont small = MessageRowLayout::font(pal().smallPixelSize);
    const int chipWidth = chip.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(chip) + 14;
    m_painter.setFont(bold);
    m_painter.setPen(pal().text);
    // The question is elided to leave room for the "multiple choice" chip and 8 px. The chip is
    // then placed right after the question's drawn width.
    const QString question = QFontMetrics(bold).elidedText(poll.question, Qt::ElideRight,
                                                           heading.right() - x - chipWidth - 8);
    m_painter.drawText(QRect(x, heading.top(), heading.right() - x, h),
                       Qt::AlignLeft | Qt::AlignVCenter, question);
    if (!chip.isEmpty()) {
        x += QFontMetrics(bold).horizontalAdvance(question) + 8;
        const QRect chipBox(x, heading.top() + 4, chipWidth, h - 8);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(pal().chipBackground);
        m_painter.drawRoundedRect(chipBox, 8, 8);
        m_painter.setFont(small);
        m_painter.setPen(pal().chipText);
        m_painter.drawText(chipBox, Qt::AlignCenter, chip);
    }
}

// QList::value gives a default PollOption when the tally has no entry for this option. The option
// counts as voted only when the user id is known and in its list.
void MessageRowPainter::paintPollOption(int index, const QRect& box) {
    const Poll& poll = *m_layout.message().poll;
    const PollOption tally = poll.tally.value(index);
    const auto selfId = m_layout.context().selfId;
    const bool voted = selfId && tally.userIds.contains(*selfId);
    m_painter.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(box.left() + 8, box.center().y() - 8, 16, 16);
    if (voted) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(pal().pollVoted);
        m_painter.drawEllipse(mark);
        m_painter.setPen(QPen(pal().onAccent, 2));
        m_painter.drawPolyline(
            QPolygonF({mark.center() + QPointF(-4, 0), mark.center() + QPointF(-1, 3),
                       mark.center() + QPointF(4, -3)}));
    } else {
        m_painter.setPen(QPen(pal().pollNotVoted, 1.5));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
    }
    const QFont font = MessageRowLayout::font(pal().bodyPixelSize);
    const QString count = QString::number(tally.count) + QStringLiteral("票");
    const int countWidth = QFontMetrics(font).horizontalAdvance(count);
    m_painter.setFont(font);
    m_painter.setPen(pal().text);
    // The option text starts 32 px in, after the 16 px mark, and is elided to leave room for the
    // right-aligned count and 12 px.
    const QRect text(box.left() + 32, box.top(), box.width() - 44 - countWidth, box.height());
    m_painter.drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(font).elidedText(poll.options.at(index), Qt::ElideRight, text.width()));
    m_painter.setPen(pal().secondaryText);
    m_painter.drawText(box.adjusted(0, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter, count);
}

// A pill with a radius of half its height. Its label is built and set in the same 13 px font that
// layOutChips measured, so it fits the chip's width.
void MessageRowPainter::paintChip(int index, const QRect& box) {
    const ReactionSummary& reaction = m_layout.message().reactionSummary.at(index);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setPen(QPen(pal().border, 1));
    m_painter.setBrush(pal().chipBackground);
    m_painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), box.height() / 2.0,
                              box.height() / 2.0);
    m_painter.setFont(MessageRowLayout::font(13));
    m_painter.setPen(pal().chipText);
    m_painter.drawText(box, Qt::AlignCenter,
                       reaction.emoji + QLatin1Char(' ') + QString::number(reaction.count));
}

} // namespace velmio
