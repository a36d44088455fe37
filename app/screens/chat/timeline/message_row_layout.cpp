/*
 * Builds the layout of one message row. The constructor parses the body and the quote into
 * QTextDocuments once, and records in m_textParts the selectable texts in reading order. layOut
 * stacks the quote, body, link cards, attachments, poll, reaction chips and status line top to
 * bottom for one width, storing each Part's rect relative to the row. partsAt reuses that layout
 * until the width changes or invalidate() clears it. Hit testing, text selection (a TextSpot is a
 * part index into m_textParts plus a position in that part's text) and copying all read m_parts
 * and m_textParts. Natural image sizes found while laying out are kept in m_imageSizes, so later
 * layouts can size the pictures. MessageRowPainter draws the result.
 */
#include "screens/chat/timeline/message_row_layout.h"

#include "screens/chat/emoji/emoji_shortcodes.h"
#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/elided_lines.h"
#include "screens/chat/timeline/link_preview_text.h"
#include "screens/chat/timeline/markdown_document_builder.h"
#include "screens/chat/timeline/message_row_painter.h"
#include "theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextCursor>
#include <QtMath>

#include <algorithm>

namespace velmio {

namespace {

const TimelinePalette& pal() {
    return appTheme().timeline;
}

// Shortcodes in the text (not in code) are drawn as their emoji.
MarkdownStyle withEmoji(MarkdownStyle style) {
    style.plainText = &EmojiShortcodes::drawn;
    return style;
}

// Measures with the same font() the painter sets, so reserved heights match the drawn lines.
int lineHeight(int pixelSize, bool bold = false) {
    return QFontMetrics(MessageRowLayout::font(pixelSize, bold)).lineSpacing();
}

} // namespace

MessageRowLayout::MessageRowLayout(TimelineRow row, TimelineContext context)
    : m_row(std::move(row))
    , m_context(std::move(context)) {
    const ChatMessage& msg = message();
    // Mentions are expanded before the blank test, so a body of only whitespace gets no document
    // and no Body part.
    const QString expanded =
        expandMentions(msg.body.value_or(QString()), m_context.names, m_context.selfId);
    if (!expanded.trimmed().isEmpty()) {
        // The highlighted text, not the raw body, is both parsed and checked by isElided, so the
        // two agree on where Markdown stops.
        const QString marked =
            highlightSyntax(expanded, m_context.selfName(), m_context.memberNames());
        m_body = MarkdownDocumentBuilder::build(marked, withEmoji(MarkdownStyle::body()));
        m_bodyElided = MarkdownDocumentBuilder::isElided(marked);
    }
    // The quote is built from the raw quoted body, without mention expansion or highlighting. A
    // blank quoted body gets no document, but layOut still gives it a box holding only the author
    // line.
    if (msg.quotedMessage && !msg.quotedMessage->body.value_or(QString()).trimmed().isEmpty())
        m_quote = MarkdownDocumentBuilder::build(*msg.quotedMessage->body,
                                                 withEmoji(MarkdownStyle::quote()));
    // The push order fixes the reading order: quote, body, then link cards by index. textSpotAt,
    // textBetween and the painter's textPartOf all index into this vector.
    if (m_quote)
        m_textParts.push_back({PartKind::Quote});
    if (m_body)
        m_textParts.push_back({PartKind::Body});
    // A card whose site, title and description are all empty gets no text part, so it cannot be
    // selected.
    for (int i = 0; i < msg.linkPreviews.size(); ++i) {
        if (!previewText(i).isEmpty())
            m_textParts.push_back({PartKind::Preview, i});
    }
}

// When the document shows everything, the base class decides. Otherwise the document is cut short,
// so the source is copied whole instead: mentions expanded, but not passed through
// highlightSyntax.
QString MessageRowLayout::copyText() {
    if (!m_bodyElided)
        return RowLayout::copyText();
    // Not all of it is shown: the whole body as written, its mentions named.
    return expandMentions(message().body.value_or(QString()), m_context.names, m_context.selfId);
}

QFont MessageRowLayout::font(int pixelSize, bool bold) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

int MessageRowLayout::columnLeft() {
    return pal().rowPadding + pal().avatarSize + pal().columnGap;
}

int MessageRowLayout::authorLineHeight() {
    return lineHeight(pal().bodyPixelSize, true);
}

QString MessageRowLayout::authorName() const {
    return message().user ? message().user->name : QString();
}

QString MessageRowLayout::stamp() const {
    return message().createdAt ? formatStamp(*message().createdAt, m_context.now()) : QString();
}

QUrl MessageRowLayout::attachmentAddress(int index) const {
    if (!m_context.attachmentUrl || index < 0 || index >= message().attachments.size())
        return {};
    return m_context.attachmentUrl(message().attachments.at(index).id);
}

QString MessageRowLayout::previewSite(int index) const {
    return linkPreviewSite(message().linkPreviews.at(index));
}

// Always lays out again at `width` and returns the total height; partsAt is the caller that reuses
// a layout.
int MessageRowLayout::measure(int width) {
    layOut(width);
    return m_partsHeight;
}

// Lays out only when the width differs from the last layout. invalidate() sets m_partsWidth to -1,
// so the next call always recomputes.
const std::vector<MessageRowLayout::Part>& MessageRowLayout::partsAt(int width) {
    if (width != m_partsWidth)
        layOut(width);
    return m_parts;
}

// Each section takes the current y and returns the y below it, and every part is followed by
// blockGap. The column is never narrower than 40 px: with columnLeft 60 and rowPadding 12, a width
// of 100 gives 40 instead of 28.
void MessageRowLayout::layOut(int width) {
    m_parts.clear();
    m_partsWidth = width;
    const int gap = pal().blockGap;
    const int x = columnLeft();
    const int column = qMax(40, width - x - pal().rowPadding);
    // Parts start 4 px below the author line, which the painter draws at rowPadding.
    int y = pal().rowPadding + authorLineHeight() + 4;
    // The quote box depends on the message having a quote, not on m_quote, so a blank quote still
    // takes its space.
    if (message().quotedMessage)
        y = layOutQuote(x, y, column) + gap;
    if (m_body) {
        // setTextWidth reflows the document to the column. The height is rounded up so a
        // fractional last line is not cut off.
        m_body->setTextWidth(column);
        const int h = qCeil(m_body->size().height());
        m_parts.push_back({PartKind::Body, -1, QRect(x, y, column, h)});
        y += h + gap;
    }
    y = layOutPreviews(x, y, column);
    y = layOutAttachments(x, y, column);
    y = layOutPoll(x, y, column);
    y = layOutChips(x, y, column);
    if (!m_row.statusLine().isEmpty()) {
        const int h = lineHeight(pal().smallPixelSize + 1);
        m_parts.push_back({PartKind::Status, -1, QRect(x, y, column, h)});
        y += h + gap;
    }
    // The row is never shorter than the avatar plus padding above and below. y has already passed
    // the trailing gap of the last part, so that gap is taken back before the bottom padding is
    // added.
    const int minimum = 2 * pal().rowPadding + pal().avatarSize;
    m_partsHeight = qMax(minimum, y - gap + pal().rowPadding);
}

// The box is at most previewMaxWidth wide. Its height is 6 px, one small line for the author name,
// 2 px, the document and 6 px. The document is narrower than the box by the bar and 10 px on each
// side, matching quoteTextOrigin.
int MessageRowLayout::layOutQuote(int x, int y, int width) {
    const int w = qMin(width, pal().previewMaxWidth);
    int h = 6 + lineHeight(pal().smallPixelSize);
    if (m_quote) {
        m_quote->setTextWidth(w - pal().barWidth - 20);
        h += 2 + qCeil(m_quote->size().height());
    }
    h += 6;
    m_parts.push_back({PartKind::Quote, -1, QRect(x, y, w, h)});
    return y + h;
}

// Each card is as tall as its text or its picture, whichever is taller, plus 8 px above and below.
// Its width comes from linkPreviewText, not from the column.
int MessageRowLayout::layOutPreviews(int x, int y, int width) {
    const auto& previews = message().linkPreviews;
    for (int i = 0; i < previews.size(); ++i) {
        const LinkPreviewText text =
            linkPreviewText(previews.at(i), qMin(width, pal().previewMaxWidth));
        const int h = qMax(text.height, text.hasImage ? pal().previewImage : 0) + 16;
        m_parts.push_back({PartKind::Preview, i, QRect(x, y, text.cardWidth, h)});
        y += h + pal().blockGap;
        if (text.hasImage)
            noteImage(QUrl(*previews.at(i).image));
    }
    return y;
}

// Without attachmentUrl, no attachment gets a part; imageUrls skips them the same way.
int MessageRowLayout::layOutAttachments(int x, int y, int width) {
    if (!m_context.attachmentUrl)
        return y; // no tenant: nothing is shown
    const auto& attachments = message().attachments;
    for (int i = 0; i < attachments.size(); ++i) {
        // noteImage runs before imageSize, so a picture that is already loaded is sized by its
        // natural size on this very layout.
        if (attachmentKind(attachments.at(i)) == AttachmentKind::Image) {
            noteImage(attachmentAddress(i));
            const QSize size = imageSize(i, qMin(width, pal().imageMaxWidth));
            m_parts.push_back({PartKind::Attachment, i, QRect(QPoint(x, y), size)});
            y += size.height() + pal().blockGap;
            continue;
        }
        // A file card has a fixed height of the icon plus 16 px.
        const QRect card(x, y, qMin(width, pal().fileCardMaxWidth), pal().fileIcon + 16);
        m_parts.push_back({PartKind::Attachment, i, card});
        // The delete button is pushed after its card, so hitTest, which scans from the back, finds
        // it first.
        if (m_row.permissions.canDeleteAttachments)
            m_parts.push_back(
                {PartKind::AttachmentDelete, i, QRect(card.right() - 28, card.top() + 16, 22, 22)});
        y += card.height() + pal().blockGap;
    }
    return y;
}

// The box holds 10 px, the heading, 32 px per option and 8 px. With a heading of 25 px and three
// options it is 10 + 25 + 96 + 8 = 139 px. Option rects are inset 4 px on each side.
int MessageRowLayout::layOutPoll(int x, int y, int width) {
    if (!message().poll)
        return y;
    const int w = qMin(width, pal().fileCardMaxWidth);
    const int options = int(message().poll->options.size());
    const int heading = lineHeight(pal().bodyPixelSize, true) + 8;
    const int h = 10 + heading + 32 * options + 8;
    m_parts.push_back({PartKind::Poll, -1, QRect(x, y, w, h)});
    for (int i = 0; i < options; ++i)
        m_parts.push_back(
            {PartKind::PollOption, i, QRect(x + 4, y + 10 + heading + 32 * i, w - 8, 32)});
    return y + h + pal().blockGap;
}

int MessageRowLayout::layOutChips(int x, int y, int width) {
    const auto& reactions = message().reactionSummary;
    if (reactions.isEmpty())
        return y;
    const QFontMetrics metrics(font(13));
    int cx = x;
    const int h = 26;
    for (int i = 0; i < reactions.size(); ++i) {
        const QString label =
            reactions.at(i).emoji + QLatin1Char(' ') + QString::number(reactions.at(i).count);
        const int w = metrics.horizontalAdvance(label) + 20;
        if (cx > x && cx + w > x + width) {
            cx = x;
            y += h + 6;
        }
        m_parts.push_back({PartKind::Chip, i, QRect(cx, y, w, h)});
        cx += w + 6;
    }
    return y + h + pal().blockGap;
}

// Records a URL's natural size once, and only when the source reports Ready with a non-null
// pixmap. A picture still loading records nothing, and a later layout tries again.
// deviceIndependentSize gives logical pixels on high-DPI screens.
void MessageRowLayout::noteImage(const QUrl& url) {
    if (m_imageSizes.contains(url) || !m_context.images)
        return;
    if (m_context.images->state(url) == TimelineImageSource::State::Ready) {
        const QPixmap pixmap = m_context.images->pixmap(url);
        if (!pixmap.isNull())
            m_imageSizes.insert(url, pixmap.deviceIndependentSize().toSize());
    }
}

// A known size that fits is used as is. A larger one is scaled down to fit maxWidth by
// imageMaxHeight, keeping its aspect ratio: 1600×900 into 400×300 gives 400×225. An unknown size
// gets a full-width placeholder of the broken or progress height.
QSize MessageRowLayout::imageSize(int index, int maxWidth) const {
    const QUrl url = attachmentAddress(index);
    const QSize bounds(maxWidth, pal().imageMaxHeight);
    const auto known = m_imageSizes.constFind(url);
    if (known != m_imageSizes.cend() && !known->isEmpty()) {
        if (known->width() <= bounds.width() && known->height() <= bounds.height())
            return *known;
        // expandedTo keeps a very thin picture at least 1×1 after scaling.
        return known->scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    }
    const bool broken =
        m_context.images && m_context.images->state(url) == TimelineImageSource::State::Failed;
    return {maxWidth, broken ? pal().imageBrokenHeight : pal().imageProgressHeight};
}

// Collects every URL the painter may request for this row: link card pictures, image attachments
// (only when attachmentUrl is set) and the avatar. releaseImages hands each one back.
QList<QUrl> MessageRowLayout::imageUrls() const {
    QList<QUrl> urls;
    for (const auto& preview : message().linkPreviews) {
        if (preview.image && !preview.image->isEmpty())
            urls << QUrl(*preview.image);
    }
    for (int i = 0; i < message().attachments.size(); ++i) {
        if (m_context.attachmentUrl &&
            attachmentKind(message().attachments.at(i)) == AttachmentKind::Image)
            urls << attachmentAddress(i);
    }
    if (message().user && message().user->avatarUrl && !message().user->avatarUrl->isEmpty())
        urls << QUrl(*message().user->avatarUrl);
    return urls;
}

void MessageRowLayout::releaseImages() {
    if (!m_context.images)
        return;
    for (const QUrl& url : imageUrls())
        m_context.images->release(url);
}

void MessageRowLayout::invalidate() {
    RowLayout::invalidate();
    m_partsWidth = -1;
}

// Linear search; -1 means the part shows no selectable text.
int MessageRowLayout::textPartOf(PartKind kind, int index) const {
    for (size_t i = 0; i < m_textParts.size(); ++i) {
        if (m_textParts[i].kind == kind && m_textParts[i].index == index)
            return int(i);
    }
    return -1;
}

// The lines are the site, the simplified title and the simplified description. Empty lines are
// dropped before joining, so the text and its length agree with what the selection covers.
QString MessageRowLayout::previewText(int index) const {
    const LinkPreview& preview = message().linkPreviews.at(index);
    QStringList lines{previewSite(index), preview.title.value_or(QString()).simplified(),
                      preview.description.value_or(QString()).simplified()};
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

// Must match layOutQuote: the author line starts 6 px down and the document 2 px below it, so the
// origin is top + 8 + line height, left of which sit the bar and 10 px.
QPoint MessageRowLayout::quoteTextOrigin(const QRect& box) {
    return {box.left() + pal().barWidth + 10, box.top() + 8 + lineHeight(pal().smallPixelSize)};
}

QTextDocument* MessageRowLayout::textDocument(int part) const {
    switch (m_textParts[size_t(part)].kind) {
    case PartKind::Quote:
        return m_quote.get();
    case PartKind::Body:
        return m_body.get();
    default:
        return nullptr;
    }
}

// characterCount includes the document's closing paragraph separator, hence the minus one.
int MessageRowLayout::textLength(int part) const {
    if (QTextDocument* document = textDocument(part))
        return document->characterCount() - 1;
    return int(previewText(m_textParts[size_t(part)].index).size());
}

// FuzzyHit gives the nearest position even outside the text, and the result is clamped to the
// part's length.
int MessageRowLayout::textPositionIn(int part, const QPoint& point, const QRect& box) const {
    QTextDocument* document = textDocument(part);
    if (!document) // a card goes whole: from its upper half on it is taken
        return point.y() < box.center().y() ? 0 : textLength(part);
    const QPoint origin =
        m_textParts[size_t(part)].kind == PartKind::Quote ? quoteTextOrigin(box) : box.topLeft();
    const int position = document->documentLayout()->hitTest(point - origin, Qt::FuzzyHit);
    return qBound(0, position, textLength(part));
}

// The part is chosen by height alone. A point above a part's box, for instance in the gap before
// it, maps to the start of that part; a point within its vertical span maps to the position under
// it. A point below every part maps to textEnd.
TextSpot MessageRowLayout::textSpotAt(const QPoint& point, int width) {
    if (m_textParts.empty())
        return {};
    const auto& parts = partsAt(width);
    for (int t = 0; t < int(m_textParts.size()); ++t) {
        const auto it = std::find_if(parts.begin(), parts.end(), [&](const Part& part) {
            return part.kind == m_textParts[size_t(t)].kind &&
                   part.index == m_textParts[size_t(t)].index;
        });
        if (it == parts.end())
            continue;
        if (point.y() < it->rect.top())
            return {t, 0};
        if (point.y() <= it->rect.bottom())
            return {t, textPositionIn(t, point, it->rect)};
    }
    return textEnd();
}

TextSpot MessageRowLayout::textEnd() {
    if (m_textParts.empty())
        return {};
    const int last = int(m_textParts.size()) - 1;
    return {last, textLength(last)};
}

// Pieces from each part between the two spots are joined with newlines. From {0, 5} to {1, 3}, the
// result is the quote from position 5 to its end, a newline, then the first three characters of
// the body.
QString MessageRowLayout::textBetween(TextSpot from, TextSpot to) {
    if (to < from)
        std::swap(from, to);
    // An invalid start, an empty range or an end past the last part gives an empty string.
    if (!from.isValid() || from == to || to.part >= int(m_textParts.size()))
        return {};
    QStringList pieces;
    for (int t = from.part; t <= to.part; ++t) {
        const int length = textLength(t);
        const int start = qBound(0, t == from.part ? from.position : 0, length);
        const int end = qBound(0, t == to.part ? to.position : length, length);
        if (start >= end)
            continue;
        if (QTextDocument* document = textDocument(t)) {
            QTextCursor cursor(document);
            cursor.setPosition(start);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            // selectedText marks breaks with U+2029 and U+2028; both become plain newlines.
            pieces << cursor.selectedText()
                          .replace(QChar::ParagraphSeparator, QLatin1Char('\n'))
                          .replace(QChar::LineSeparator, QLatin1Char('\n'));
        } else {
            pieces << previewText(m_textParts[size_t(t)].index).mid(start, end - start);
        }
    }
    return pieces.join(QLatin1Char('\n'));
}

// Scans the parts from the back, so later parts such as a delete button win over the card beneath
// them. Kinds without a case only leave the switch, and the scan goes on to earlier parts before
// falling back to Row.
TimelineHit MessageRowLayout::hitTest(const QPoint& point, int width) {
    const auto& parts = partsAt(width);
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!it->rect.contains(point))
            continue;
        switch (it->kind) {
        case PartKind::Body: {
            const QPointF inDoc = point - it->rect.topLeft();
            auto* layout = m_body->documentLayout();
            const QString href = layout->anchorAt(inDoc);
            const int position = layout->hitTest(inDoc, Qt::FuzzyHit);
            if (!href.isEmpty())
                return {TimelineHit::Kind::Link, -1, -1, href, position};
            return {TimelineHit::Kind::BodyText, -1, -1, {}, position};
        }
        case PartKind::Chip:
            return {TimelineHit::Kind::Chip, -1, it->index};
        case PartKind::PollOption:
            return {TimelineHit::Kind::PollOption, -1, it->index};
        case PartKind::Attachment:
            return {TimelineHit::Kind::Attachment, -1, it->index};
        case PartKind::AttachmentDelete:
            return {TimelineHit::Kind::AttachmentDelete, -1, it->index};
        case PartKind::Preview:
            return {TimelineHit::Kind::Preview, -1, it->index};
        default:
            break;
        }
    }
    return {TimelineHit::Kind::Row};
}

void MessageRowLayout::paint(QPainter& painter, const QRect& rect, const RowPaintState& state) {
    MessageRowPainter(*this, painter, rect, state).paint();
}

// Items are collected in drawing order; empty ones, such as a missing stamp or status, are removed
// before joining. The quote label is added even when the quote has no document.
QString MessageRowLayout::accessibleText() const {
    const ChatMessage& msg = message();
    QStringList parts{authorName()};
    if (msg.user && msg.user->isBot)
        parts << QStringLiteral("(bot)");
    parts << stamp();
    if (msg.isEdited())
        parts << QStringLiteral("(編集済み)");
    if (msg.isPinned())
        parts << QStringLiteral("ピン留め");
    if (m_quote || msg.quotedMessage)
        parts << QStringLiteral("引用: ") + (m_quote ? m_quote->toPlainText() : QString());
    if (m_body)
        parts << m_body->toPlainText();
    for (const auto& attachment : msg.attachments)
        parts << QStringLiteral("添付: ") + attachment.originalName;
    if (msg.poll) {
        parts << QStringLiteral("投票: ") + msg.poll->question;
        for (int i = 0; i < msg.poll->options.size(); ++i)
            parts << msg.poll->options.at(i) + QLatin1Char(' ') +
                         QString::number(msg.poll->tally.value(i).count) + QStringLiteral("票");
    }
    for (const auto& reaction : msg.reactionSummary)
        parts << reaction.emoji + QLatin1Char(' ') + QString::number(reaction.count);
    parts << m_row.statusLine();
    parts.removeAll(QString());
    return parts.join(QStringLiteral("、"));
}

// Guesses one line per newline plus one per 70 characters, at 20 px a line, plus fixed heights per
// part. A 140-character body with no newline gives 3 lines, so 8 + 24 + 60 + 8 = 100.
int MessageRowLayout::estimateHeight(const ChatMessage& message) {
    const QString body = message.body.value_or(QString());
    const int lines =
        body.isEmpty() ? 0 : int(body.count(QLatin1Char('\n')) + 1 + body.size() / 70);
    int h = 8 + 24 + lines * 20 + 8;
    h += int(message.attachments.size()) * 62 + int(message.linkPreviews.size()) * 90;
    if (message.poll)
        h += 40 + 32 * int(message.poll->options.size());
    if (message.quotedMessage)
        h += 48;
    if (!message.reactionSummary.isEmpty())
        h += 32;
    return qMax(54, h);
}

} // namespace velmio
