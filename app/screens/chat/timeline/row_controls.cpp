#include "screens/chat/timeline/row_controls.h"

#include "screens/chat/timeline/action_bar_layout.h"
#include "screens/chat/timeline/message_row_layout.h"
#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_view.h"

namespace velmio {

QList<RowControl> rowControls(const TimelineView& view, int index) {
    QList<RowControl> controls;
    if (index < 0 || index >= view.rowCount())
        return controls;
    const TimelineRow& row = view.rowAt(index);
    if (row.kind != TimelineRow::Kind::Message || !row.message)
        return controls;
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
    if (!bar.addReactionRect().isNull())
        controls.append({{TimelineHit::Kind::AddReaction, index},
                         QStringLiteral("その他のリアクション…"),
                         bar.addReactionRect()});
    auto* layout = dynamic_cast<MessageRowLayout*>(view.layoutAt(index));
    if (!layout)
        return controls;
    const QRect rect = view.rowRect(index);
    const auto& reactions = row.message->reactionSummary;
    for (const auto& part : layout->partsAt(rect.width())) {
        if (part.kind != MessageRowLayout::PartKind::Chip || part.index >= reactions.size())
            continue;
        const ReactionSummary& reaction = reactions.at(part.index);
        controls.append({{TimelineHit::Kind::Chip, index, part.index},
                         reaction.emoji + QLatin1Char(' ') + QString::number(reaction.count),
                         part.rect.translated(rect.topLeft())});
    }
    return controls;
}

} // namespace velmio
