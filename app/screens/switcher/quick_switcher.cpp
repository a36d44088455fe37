/*
 * Dialog that filters a fixed room list as the user types and emits the chosen room's id. Every
 * text change rebuilds the list widget from switcher::rankRooms and selects the top row. Up and
 * Down in the field move that selection, and both Enter and item activation run choose. Each item
 * keeps its room id under roomIdRole, which shownIds and choose read back.
 */
#include "screens/switcher/quick_switcher.h"

#include "screens/switcher/switcher_ranking.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmio {

namespace {
constexpr int roomIdRole = Qt::UserRole;
}

QuickSwitcher::QuickSwitcher(QList<Room> rooms, QWidget* parent)
    : QDialog(parent)
    , m_rooms(std::move(rooms))
    , m_query(new QLineEdit(this))
    , m_list(new QListWidget(this)) {
    setObjectName(QStringLiteral("quickSwitcher"));
    setWindowTitle(QStringLiteral("ルームを移動"));
    setAccessibleName(QStringLiteral("ルームを移動"));
    auto* layout = new QVBoxLayout(this);
    m_query->setObjectName(QStringLiteral("switcherQuery"));
    m_query->setAccessibleName(QStringLiteral("ルーム名で絞り込む"));
    m_query->setPlaceholderText(QStringLiteral("ルーム名・DM名"));
    m_list->setObjectName(QStringLiteral("switcherResults"));
    m_list->setAccessibleName(QStringLiteral("候補"));
    layout->addWidget(m_query);
    layout->addWidget(m_list);
    // Up and Down in the field move the selection, so typing and choosing never leave it.
    m_query->installEventFilter(this);
    connect(m_query, &QLineEdit::textChanged, this, &QuickSwitcher::filter);
    connect(m_query, &QLineEdit::returnPressed, this, &QuickSwitcher::choose);
    connect(m_list, &QListWidget::itemActivated, this, &QuickSwitcher::choose);
    // An empty query matches every room, so the dialog opens with the whole ranked list.
    filter(QString());
    m_query->setFocus();
}

QList<qint64> QuickSwitcher::shownIds() const {
    QList<qint64> ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids << m_list->item(row)->data(roomIdRole).toLongLong();
    return ids;
}

bool QuickSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_query && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_list->count() > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            // With no current row, currentRow is -1, so Down selects row 0; Up at row 0 and Down
            // at the last row stay put.
            const int row = std::clamp(m_list->currentRow() + step, 0, m_list->count() - 1);
            m_list->setCurrentRow(row);
            // Consumed, so the field does not also move its text cursor.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuickSwitcher::filter(const QString& query) {
    m_list->clear();
    for (const Room& room : switcher::rankRooms(m_rooms, query)) {
        QString label = room.displayName();
        if (room.unreadCount > 0)
            label += QStringLiteral("  (%1)").arg(room.unreadCount);
        auto* item = new QListWidgetItem(label, m_list);
        item->setData(roomIdRole, room.id);
    }
    // Row 0 is the best match, so Enter right after typing opens it.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void QuickSwitcher::choose() {
    const QListWidgetItem* item = m_list->currentItem();
    // With no match there is no current item, so Enter does nothing.
    if (!item)
        return;
    // Emitted before accept, so receivers get the choice while the dialog is still open.
    Q_EMIT roomChosen(item->data(roomIdRole).toLongLong());
    accept();
}

} // namespace velmio
