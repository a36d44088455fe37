#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QSize>

namespace velmio {

// The emoji shown in the picker's grid: each cell the emoji itself, named for screen readers
// and tooltips by its Japanese CLDR name.
class EmojiGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Cell {
        QString emoji;
        QString name;
    };

    explicit EmojiGridModel(QObject* parent);

    void setCells(QList<Cell> cells);
    void setCellSize(const QSize& size) { m_cellSize = size; }
    void setEmojiFont(const QFont& font) { m_font = font; }
    const Cell& cellAt(int row) const { return m_cells.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Cell> m_cells;
    QSize m_cellSize;
    QFont m_font;
};

} // namespace velmio
