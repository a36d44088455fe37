/*
 * Holds a flat list of emoji cells for an icon-mode list view. setCells replaces the whole list
 * inside a model reset. data serves each cell's emoji as display text, its name as tooltip and
 * accessible text, and the same font and size hint to every cell.
 */
#include "screens/chat/emoji/emoji_grid_model.h"

namespace velmio {

EmojiGridModel::EmojiGridModel(QObject* parent)
    : QAbstractListModel(parent) {}

void EmojiGridModel::setCells(QList<Cell> cells) {
    beginResetModel();
    m_cells = std::move(cells);
    endResetModel();
}

int EmojiGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_cells.size());
}

QVariant EmojiGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_cells.size())
        return {};
    const Cell& cell = m_cells.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell.emoji;
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole:
        return cell.name;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        return m_font;
    case Qt::SizeHintRole:
        return m_cellSize;
    default:
        return {};
    }
}

} // namespace velmio
