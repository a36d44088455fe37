#include "shell/sidebar/group_list_reorderable.h"

#include "shell/sidebar/sidebar_room_row.h"
#include "shell/sidebar/sidebar_rules.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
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

void GroupListReorderable::setRooms(const QList<Room>& rooms,
                                    std::optional<qint64> selectedRoomId) {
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
    Q_EMIT reordered(ids);
}

void GroupListReorderable::rebuild() {
    if (m_dragFrom >= 0)
        return; // a drag in progress keeps its rows; the next rebuild catches up
    for (auto* row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    for (const auto& room : std::as_const(m_items)) {
        auto* row = new SidebarRoomRow(room, m_selected == room.id, {}, this);
        connect(row, &SidebarRoomRow::clicked, this, &GroupListReorderable::roomClicked);
        makeHandle(row);
        row->installEventFilter(this);
        layout()->addWidget(row);
        m_rows.append(row);
    }
}

QWidget* GroupListReorderable::makeHandle(SidebarRoomRow* row) {
    auto* handle = new QLabel(QStringLiteral("⠿"), row);
    handle->setObjectName(QStringLiteral("dragHandle"));
    handle->setCursor(Qt::OpenHandCursor);
    handle->setStyleSheet(QStringLiteral("color: #8A9A9E;"));
    handle->setGeometry(0, 0, 14, row->height());
    handle->setAlignment(Qt::AlignCenter);
    auto* opacity = new QGraphicsOpacityEffect(handle);
    opacity->setOpacity(0.0);
    handle->setGraphicsEffect(opacity);
    handle->installEventFilter(this);
    return handle;
}

int GroupListReorderable::dropIndexAt(int y) const {
    int index = 0;
    for (const auto* row : m_rows) {
        if (y > row->geometry().center().y())
            ++index;
    }
    return index;
}

void GroupListReorderable::lift(SidebarRoomRow* row, bool lifted) {
    row->setProperty("lifted", lifted);
    if (lifted) {
        auto* shadow = new QGraphicsDropShadowEffect(row);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        row->setGraphicsEffect(shadow);
    } else {
        row->setGraphicsEffect(nullptr);
    }
    row->update();
}

bool GroupListReorderable::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<SidebarRoomRow*>(watched);
    if (row && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        if (auto* handle = row->findChild<QLabel*>(QStringLiteral("dragHandle"))) {
            auto* fade = new QPropertyAnimation(handle->graphicsEffect(), "opacity", handle);
            fade->setDuration(100);
            fade->setEndValue(event->type() == QEvent::Enter ? 0.85 : 0.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
        return false;
    }
    auto* handle = qobject_cast<QLabel*>(watched);
    if (!handle || handle->objectName() != QLatin1String("dragHandle"))
        return QWidget::eventFilter(watched, event);
    auto* handleRow = qobject_cast<SidebarRoomRow*>(handle->parentWidget());
    const int y = [&] {
        if (auto* mouse = dynamic_cast<QMouseEvent*>(event))
            return handle->mapTo(this, mouse->position().toPoint()).y();
        return 0;
    }();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragFrom = int(m_rows.indexOf(handleRow));
        lift(handleRow, true);
        return true;
    case QEvent::MouseMove:
        return m_dragFrom >= 0;
    case QEvent::MouseButtonRelease: {
        if (m_dragFrom < 0)
            return false;
        const int from = m_dragFrom;
        m_dragFrom = -1;
        lift(handleRow, false);
        const int to = dropIndexAt(y);
        if (to != from && to != from + 1)
            moveItem(from, to);
        return true;
    }
    default:
        return false;
    }
}

} // namespace velmio
