/*
 * Lists the interactive controls of one message row, each with a hit, an accessible name and a
 * rectangle in view coordinates. rowControls collects them in a fixed order: action bar buttons
 * and reactions, then the body's links, then the layout parts that map to controls. indexOfControl
 * finds a hit again in such a list. Link geometry comes from the laid-out text document, and part
 * geometry from MessageRowLayout::partsAt at the row's width.
 */
#include "screens/chat/timeline/row_controls.h"

#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace velmio {

namespace {

struct LinkSpan {
    QString href;
    QString text;
    QRectF rect; // in the document, on the link's first line
};

// The body's links in reading order, one per anchor run.
QList<LinkSpan> linkSpans(QTextDocument* document) {
    QList<LinkSpan> links;
    if (!document)
        return links;
    // This holds the end position of the previous anchor fragment. It tells a link split by
    // formatting apart from two separate links with the same target.
    int lastEnd = -1;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = document->documentLayout()->blockBoundingRect(block);
        QTextLayout* layout = block.layout();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            // A fragment merges only when it has the previous span's href and starts exactly where
            // the last anchor fragment ended.
            const bool continues = !links.isEmpty() && links.last().href == format.anchorHref() &&
                                   lastEnd == fragment.position();
            lastEnd = fragment.position() + fragment.length();
            if (continues) { // one link split by its formatting
                links.last().text += fragment.text();
                continue;
            }
            // The start is made block-relative. Without a layout or a valid line the span keeps a
            // null rect, which rowControls replaces with the body's rect.
            const int start = fragment.position() - block.position();
            QRectF rect;
            const QTextLine line = layout ? layout->lineForTextPosition(start) : QTextLine();
            if (line.isValid()) {
                // The rect is cut at the end of the first line, so a wrapped link starting at x
                // 200 on a line ending at x 300 gets width 100.
                const int end =
                    qMin(start + fragment.length(), line.textStart() + line.textLength());
                const qreal left = line.cursorToX(start);
                // The width is at least 1, so the rect counts as valid later. Translating by the
                // block's top-left turns line coordinates into document coordinates.
                rect = QRectF(left, line.y(), qMax<qreal>(1, line.cursorToX(end) - left),
                              line.height())
                           .translated(blockRect.topLeft());
            }
            links.append({format.anchorHref(), fragment.text(), rect});
        }
    }
    return links;
}

// The caller has already checked that the row has a message. Buttons and reaction rects come from
// a bar laid out at the view's bar rect, using the row's open or closed reaction state.
void addBar(QList<RowControl>& controls, const TimelineView& view, int index) {
    const TimelineRow& row = view.rowAt(index);
    const bool pinned = row.message->isPinned();
    const ActionBarLayout bar(row, view.isReactionsOpen(row.key()), view.barRect(index));
    for (const ActionBarLayout::Button& button : bar.buttons())
        controls.append({{TimelineHit::Kind::Action, index, int(button.action)},
                         ActionBarLayout::label(button.action, pinned),
                         button.rect});
    for (int i = 0; i < bar.quickReactionRects().size(); ++i)
        controls.append({{TimelineHit::Kind::QuickReaction, index, i},
                         quickReactions().at(i),
                         bar.quickReactionRects().at(i)});
    // The add-reaction control is listed only when the bar gives it a non-null rect.
    if (!bar.addReactionRect().isNull())
        controls.append({{TimelineHit::Kind::AddReaction, index},
                         QStringLiteral("その他のリアクション…"),
                         bar.addReactionRect()});
}

// Maps one layout part to a control, using part.index as the index into the message's list for
// that kind. Any kind not handled here returns a hit of kind Row, which rowControls drops.
RowControl partControl(const TimelineRow& row, const MessageRowLayout::Part& part, int index,
                       const std::optional<qint64>& selfId) {
    using PartKind = MessageRowLayout::PartKind;
    const ChatMessage& message = *row.message;
    RowControl control;
    switch (part.kind) {
    case PartKind::Preview: {
        const auto& preview = message.linkPreviews.at(part.index);
        control.hit = {TimelineHit::Kind::Preview, index, part.index};
        control.name = preview.title.value_or(preview.url);
        control.role = QAccessible::Link;
        break;
    }
    case PartKind::Attachment: {
        const MessageAttachment& attachment = message.attachments.at(part.index);
        const AttachmentKind kind = attachmentKind(attachment);
        control.hit = {TimelineHit::Kind::Attachment, index, part.index};
        control.name = (kind == AttachmentKind::Image ? QStringLiteral("画像: ")
                                                      : QStringLiteral("ファイル: ")) +
                       attachment.originalName;
        control.role = kind == AttachmentKind::Image ? QAccessible::Graphic : QAccessible::Button;
        control.downloadable = true;
        break;
    }
    case PartKind::AttachmentDelete:
        control.hit = {TimelineHit::Kind::AttachmentDelete, index, part.index};
        control.name =
            QStringLiteral("添付を削除: ") + message.attachments.at(part.index).originalName;
        break;
    case PartKind::PollOption: {
        // QList::value returns a default PollOption when the tally has no entry at this index,
        // instead of reading out of range.
        const PollOption votes = message.poll->tally.value(part.index);
        control.hit = {TimelineHit::Kind::PollOption, index, part.index};
        control.name = QStringLiteral("投票: ") + message.poll->options.at(part.index) +
                       QLatin1Char(' ') + QString::number(votes.count) + QStringLiteral("票");
        control.role = message.poll->multiple ? QAccessible::CheckBox : QAccessible::RadioButton;
        control.checkable = true;
        // The option is checked only when the signed-in user is known and is among its voters.
        control.checked = selfId && votes.userIds.contains(*selfId);
        break;
    }
    case PartKind::Chip: {
        const ReactionSummary& reaction = message.reactionSummary.at(part.index);
        control.hit = {TimelineHit::Kind::Chip, index, part.index};
        control.name = reaction.emoji + QLatin1Char(' ') + QString::number(reaction.count);
        break;
    }
    case PartKind::Status:
        control.hit = {TimelineHit::Kind::Status, index};
        control.name = row.statusLine();
        control.role = QAccessible::StaticText;
        control.pressable = false;
        break;
    default:
        control.hit.kind = TimelineHit::Kind::Row; // not a control
        break;
    }
    return control;
}

} // namespace

QList<RowControl> rowControls(const TimelineView& view, int index) {
    QList<RowControl> controls;
    // Out-of-range indexes, non-message rows and rows without a message all yield an empty list.
    if (index < 0 || index >= view.rowCount())
        return controls;
    const TimelineRow& row = view.rowAt(index);
    if (row.kind != TimelineRow::Kind::Message || !row.message)
        return controls;
    addBar(controls, view, index);
    // Only message layouts have parts; any other layout leaves just the action bar controls.
    auto* layout = dynamic_cast<MessageRowLayout*>(view.layoutAt(index));
    if (!layout)
        return controls;
    const QRect rect = view.rowRect(index);
    const auto& parts = layout->partsAt(rect.width());
    for (const auto& part : parts) {
        if (part.kind != MessageRowLayout::PartKind::Body)
            continue;
        const QList<LinkSpan> links = linkSpans(layout->selectableDocument());
        for (int i = 0; i < links.size(); ++i) {
            // Two translations apply: from document to row coordinates through the body part, then
            // to view coordinates through the row rect. A link with no rect falls back to the
            // whole body part.
            const QRect at = links.at(i).rect.isValid()
                                 ? links.at(i).rect.toAlignedRect().translated(part.rect.topLeft())
                                 : part.rect;
            RowControl link{{TimelineHit::Kind::Link, index, i, links.at(i).href},
                            links.at(i).text.trimmed().isEmpty() ? links.at(i).href
                                                                 : links.at(i).text,
                            at.translated(rect.topLeft())};
            link.role = QAccessible::Link;
            controls.append(link);
        }
    }
    for (const auto& part : parts) {
        // Parts without an item index are skipped, except Status, which passes whatever its index.
        if (part.index < 0 && part.kind != MessageRowLayout::PartKind::Status)
            continue;
        RowControl control = partControl(row, part, index, view.context().selfId);
        if (control.hit.kind == TimelineHit::Kind::Row)
            continue;
        control.rect = part.rect.translated(rect.topLeft());
        controls.append(control);
    }
    return controls;
}

// Only the kind and `index` fields are compared, and the rest of the hit is ignored. The first
// match wins, and the result is -1 if there is none.
int indexOfControl(const QList<RowControl>& controls, const TimelineHit& hit) {
    for (int i = 0; i < controls.size(); ++i) {
        if (controls.at(i).hit.kind == hit.kind && controls.at(i).hit.index == hit.index)
            return i;
    }
    return -1;
}

} // namespace velmio
