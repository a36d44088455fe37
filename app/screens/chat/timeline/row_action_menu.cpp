/*
 * Builds a self-deleting context menu that mirrors a timeline row. The action bar's entries come
 * first, with reactions as a submenu; then, behind one separator, come the body's links, previews,
 * attachments, poll options and reaction chips. Every entry emits chosen with a TimelineHit whose
 * row field is -1. addCopy can later put a clipboard entry at the very top.
 */
#include "screens/chat/timeline/row_action_menu.h"

#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/attachment_kind.h"
#include "screens/chat/timeline/row_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

namespace velmio {

namespace {

// Every link address of a body, once each, in reading order.
QStringList linksOf(QTextDocument* document) {
    QStringList links;
    if (!document)
        return links;
    // Every fragment of every block is walked. A link split over several fragments, or repeated in
    // the text, is listed once, at its first position.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty() &&
                !links.contains(format.anchorHref()))
                links << format.anchorHref();
        }
    }
    return links;
}

} // namespace

RowActionMenu::RowActionMenu(const TimelineRow& row, RowLayout* layout, QWidget* parent)
    : QMenu(parent) {
    // Callers need not delete the menu, because Qt frees it once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("timelineRowMenu"));
    setAccessibleName(QStringLiteral("メッセージの操作"));
    addActionBar(row);
    addContents(row, layout);
}

void RowActionMenu::addCopy(const QString& label, const QString& text) {
    // The copy entry goes before whatever is currently first, so it lands on top even after the
    // constructor has filled the menu. The separator is added only when something follows it.
    QAction* first = actions().value(0);
    auto* copy = new QAction(label, this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
            [text] { QGuiApplication::clipboard()->setText(text); });
    insertAction(first, copy);
    if (first)
        insertSeparator(first);
}

void RowActionMenu::addHit(QMenu* menu, const QString& label, TimelineHit hit) {
    QString text = label;
    text.replace(QLatin1Char('&'), QStringLiteral("&&")); // names and links are not mnemonics
    menu->addAction(text, this, [this, hit] { Q_EMIT chosen(hit); });
}

void RowActionMenu::addActionBar(const TimelineRow& row) {
    using Action = ActionBarLayout::Action;
    const bool pinned = row.message && row.message->isPinned();
    for (Action action : ActionBarLayout::visibleActions(row)) {
        const QString label = ActionBarLayout::label(action, pinned);
        if (action != Action::React) {
            // The third field carries the action's enum value, while the row stays -1.
            addHit(this, label, {TimelineHit::Kind::Action, -1, int(action)});
            continue;
        }
        QMenu* reactions = addMenu(label); // the strip's choices, one step deeper
        // Each entry's item index is its position in quickReactions(), and an AddReaction entry
        // closes the submenu.
        for (int i = 0; i < quickReactions().size(); ++i)
            addHit(reactions, quickReactions().at(i), {TimelineHit::Kind::QuickReaction, -1, i});
        addHit(reactions, QStringLiteral("その他のリアクション…"),
               {TimelineHit::Kind::AddReaction});
    }
}

void RowActionMenu::addContents(const TimelineRow& row, RowLayout* layout) {
    if (!row.message)
        return;
    const ChatMessage& message = *row.message;
    // Links come from the layout's selectable document. Without a layout, only the message's own
    // parts are listed.
    const QStringList links = linksOf(layout ? layout->selectableDocument() : nullptr);
    const bool any = !links.isEmpty() || !message.linkPreviews.isEmpty() ||
                     !message.attachments.isEmpty() || message.poll ||
                     !message.reactionSummary.isEmpty();
    // A single separator splits the action bar from the contents, and it is added only when at
    // least one content entry follows.
    if (any)
        addSeparator();
    // Link entries carry the href itself, with -1 as item, since links have no index in the
    // message.
    for (const QString& link : links)
        addHit(this, QStringLiteral("リンクを開く: ") + link,
               {TimelineHit::Kind::Link, -1, -1, link});
    for (int i = 0; i < message.linkPreviews.size(); ++i)
        addHit(this, QStringLiteral("リンクを開く: ") + message.linkPreviews.at(i).url,
               {TimelineHit::Kind::Preview, -1, i});
    for (int i = 0; i < message.attachments.size(); ++i) {
        const MessageAttachment& attachment = message.attachments.at(i);
        addHit(this, QStringLiteral("開く: ") + attachment.originalName,
               {TimelineHit::Kind::Attachment, -1, i});
        // Image attachments never get a delete entry, even when deletion is allowed.
        if (row.permissions.canDeleteAttachments &&
            attachmentKind(attachment) != AttachmentKind::Image)
            addHit(this, QStringLiteral("添付を削除: ") + attachment.originalName,
                   {TimelineHit::Kind::AttachmentDelete, -1, i});
    }
    if (message.poll) {
        for (int i = 0; i < message.poll->options.size(); ++i)
            addHit(this, QStringLiteral("投票: ") + message.poll->options.at(i),
                   {TimelineHit::Kind::PollOption, -1, i});
    }
    for (int i = 0; i < message.reactionSummary.size(); ++i) {
        const ReactionSummary& reaction = message.reactionSummary.at(i);
        addHit(this, reaction.emoji + QLatin1Char(' ') + QString::number(reaction.count),
               {TimelineHit::Kind::Chip, -1, i});
    }
}

} // namespace velmio
