/*
 * Keeps its own list of group rooms (m_items) and mirrors it as SidebarRoomRow widgets (m_rows) in
 * a vertical layout, each row with a drag handle that is invisible until hovered. This widget
 * filters events for both rows and handles. Alt+Up/Down on a row, or press, move and release on a
 * handle, both end in moveItem, which reorders m_items, rebuilds the rows and emits the new id
 * order. During a drag, m_dragFrom holds the source index and m_ghost the floating picture;
 * rebuilds are skipped until endDrag clears them.
 */
#include "shell/sidebar/group_list_reorderable.h"

#include "shell/sidebar/sidebar_drag_ghost.h"
#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_row_sync.h"
#include "shell/sidebar/sidebar_rules.h"
#include "theme/app_theme.h"
#include "widgets/focus_when_shown.h"
#include "widgets/icon_view.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace velmio {

GroupListReorderable::GroupListReorderable(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

GroupListReorderable::~GroupListReorderable() = default;

void GroupListReorderable::setRooms(const QList<Room>& rooms,
                                    std::optional<qint64> selectedRoomId) {
    // Incoming rooms go through sidebar::keepUserOrder with the current list rather than replacing
    // it, then the rows are rebuilt.
    m_items = sidebar::keepUserOrder(m_items, rooms);
    m_selected = selectedRoomId;
    rebuild();
}

void GroupListReorderable::moveItem(int from, int to) {
    m_items = sidebar::reordered(m_items, from, to);
    rebuild();
    QList<qint64> ids;
    ids.reserve(m_items.size());
    for (const auto& room : m_items)
        ids.append(room.id);
    // The full id list is announced after the rows already show the new order.
    Q_EMIT reordered(ids);
}

void GroupListReorderable::rebuild() {
    if (m_dragFrom >= 0)
        return; // a drag in progress keeps its rows; the next rebuild catches up
    // The keyboard user keeps their place: the row of the focused room takes the focus.
    std::optional<qint64> focused;
    // The focused room is remembered by id, not by row pointer, since syncRoomRows may replace
    // rows.
    for (auto* row : std::as_const(m_rows)) {
        if (row->hasFocus())
            focused = row->roomId();
    }
    QList<SidebarRowSpec> specs;
    for (const auto& room : std::as_const(m_items))
        specs.append({room, m_selected == room.id, {}});
    // The factory runs only for rows syncRoomRows has to create. Each new row gets its handle and
    // this widget as its event filter, which handleRowEvent needs to see its hover and keys.
    m_rows = syncRoomRows(m_rows, specs, layout(), [this](const SidebarRowSpec& spec) {
        auto* row = new SidebarRoomRow(spec.room, spec.selected, {}, this);
        row->setAccessibleDescription((row->isSelected() ? QStringLiteral("表示中、") : QString()) +
                                      QStringLiteral("Alt+上下キーで並べ替え"));
        connect(row, &SidebarRoomRow::opened, this, &GroupListReorderable::roomClicked);
        makeHandle(row);
        row->installEventFilter(this);
        return row;
    });
    Q_EMIT rowsRebuilt();
    for (auto* row : std::as_const(m_rows)) {
        if (focused == row->roomId() && !row->hasFocus())
            focusWhenShown(row);
    }
}

QWidget* GroupListReorderable::makeHandle(SidebarRoomRow* row) {
    auto* handle = new IconView(VectorIcon::DragHandle, appTheme().sidebar.secondaryText, 14, row);
    handle->setObjectName(QStringLiteral("dragHandle"));
    // The handle must receive presses itself, since drags start from its events.
    handle->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    handle->setCursor(Qt::OpenHandCursor);
    // The handle sits at the row's left edge, centred on the row's height at creation time.
    handle->move(0, (row->height() - handle->height()) / 2);
    auto* opacity = new QGraphicsOpacityEffect(handle);
    // It starts fully transparent; handleRowEvent animates this effect's opacity on hover.
    opacity->setOpacity(0.0);
    handle->setGraphicsEffect(opacity);
    handle->installEventFilter(this);
    return handle;
}

// The result counts the rows whose centre lies above y, giving an insertion index from 0 to the
// row count. With rows spanning y 0–39 and 40–79 (centres 19 and 59), y 50 gives 1 and y 70 gives
// 2.
int GroupListReorderable::dropIndexAt(int y) const {
    int index = 0;
    for (const auto* row : m_rows) {
        if (y > row->geometry().center().y())
            ++index;
    }
    return index;
}

// This is the top of the row at index, or the line just below the last row when index is past the
// end; with no rows it is 0.
int GroupListReorderable::dropLineAt(int index) const {
    if (m_rows.isEmpty())
        return 0;
    return index < m_rows.size() ? m_rows.at(index)->geometry().top()
                                 : m_rows.last()->geometry().bottom() + 1;
}

// The row is pictured lifted (the dark highlight) for the ghost the pointer carries; where it
// stood, a faint copy keeps its place until the drop.
void GroupListReorderable::startDrag(SidebarRoomRow* row, int grabY) {
    // Setting m_dragFrom makes rebuild a no-op until the drop. The "lifted" property is set before
    // the ghost is built because the ghost pictures the row as it looks at that moment.
    m_dragFrom = int(m_rows.indexOf(row));
    row->setProperty("lifted", true);
    m_ghost = std::make_unique<SidebarDragGhost>(row, grabY, this);
    auto* placeholder = new QGraphicsOpacityEffect(row);
    placeholder->setOpacity(0.3);
    row->setGraphicsEffect(placeholder);
}

void GroupListReorderable::endDrag(SidebarRoomRow* row) {
    // m_dragFrom is cleared here, before the release handler calls moveItem, so that call's
    // rebuild is not skipped.
    m_dragFrom = -1;
    m_ghost.reset();
    row->setProperty("lifted", false);
    row->setGraphicsEffect(nullptr);
}

bool GroupListReorderable::eventFilter(QObject* watched, QEvent* event) {
    // Rows are checked first; handles are recognised as IconViews by their object name.
    if (auto* row = qobject_cast<SidebarRoomRow*>(watched))
        return handleRowEvent(row, event);
    auto* handle = qobject_cast<IconView*>(watched);
    if (handle && handle->objectName() == QLatin1String("dragHandle"))
        return handleDragEvent(handle, event);
    return QWidget::eventFilter(watched, event);
}

bool GroupListReorderable::handleRowEvent(SidebarRoomRow* row, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        if (auto* handle = row->findChild<IconView*>(QStringLiteral("dragHandle"))) {
            // The animation belongs to the handle and is deleted when it stops. It runs from the
            // current opacity, so quick enter/leave changes do not jump.
            auto* fade = new QPropertyAnimation(handle->graphicsEffect(), "opacity", handle);
            fade->setDuration(100);
            fade->setEndValue(event->type() == QEvent::Enter ? 0.85 : 0.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
        // Returning false lets the row handle its own enter and leave.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::AltModifier) ||
        (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down))
        return false;
    const int from = int(m_rows.indexOf(row));
    // Up: before the previous row; down: before the row after the next one.
    const int to = key->key() == Qt::Key_Up ? from - 1 : from + 2;
    // `to` is an index counted before the removal: row 2 down gives 4, landing at 3; row 2 up
    // gives 1. The first row up (-1) and the last row down (size + 1) are ignored, but the key is
    // still taken.
    if (from >= 0 && to >= 0 && to <= m_rows.size())
        moveItem(from, to);
    return true;
}

bool GroupListReorderable::handleDragEvent(QWidget* handle, QEvent* event) {
    auto* handleRow = qobject_cast<SidebarRoomRow*>(handle->parentWidget());
    // y is in this widget's coordinates; non-mouse events get 0, and only the default case sees
    // them.
    const int y = [&] {
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
            return handle->mapTo(this, mouse->position().toPoint()).y();
        return 0;
    }();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // grabY is the press's offset within the row, which the ghost keeps under the pointer.
        startDrag(handleRow, y - handleRow->y());
        return true;
    case QEvent::MouseMove:
        if (m_ghost)
            m_ghost->follow(y, dropLineAt(dropIndexAt(y)));
        // A move is consumed only while a drag is running.
        return m_dragFrom >= 0;
    case QEvent::MouseButtonRelease: {
        if (m_dragFrom < 0)
            return false;
        // from is copied because endDrag resets m_dragFrom.
        const int from = m_dragFrom;
        endDrag(handleRow);
        const int to = dropIndexAt(y);
        // Dropping just above or just below the held row keeps the order. For example, from 2, a
        // drop index of 2 or 3 moves nothing and emits nothing.
        if (to != from && to != from + 1)
            moveItem(from, to);
        return true;
    }
    default:
        return false;
    }
}

} // namespace velmio
