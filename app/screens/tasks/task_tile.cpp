/*
 * Builds one task card: a painted status button that asks for a toggle, a plain-text title struck
 * through when done, and a line with the assignee's avatar and name plus the due time. The tile
 * only emits toggleRequested with its task; it never changes its own state. The owning list
 * redraws it from fresh data.
 */
#include "screens/tasks/task_tile.h"

#include "screens/search/short_date_time.h"
#include "screens/tasks/task_rules.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/user_avatar.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

// Painted at the screen's device pixel ratio so the icon stays sharp. Points scale with `size`; at
// 22 the check runs through (6.16, 11.44), (9.68, 14.96) and (15.84, 7.92).
QIcon statusIcon(bool done, int size) {
    const AppTheme& theme = appTheme();
    QPixmap pixmap = transparentPixmap(QSize(size, size), qGuiApp->devicePixelRatio());
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 px so the open circle's 1.5 px stroke is not clipped at the pixmap edge.
    const QRectF circle(1.5, 1.5, size - 3, size - 3);
    if (done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.success);
        painter.drawEllipse(circle);
        // The check is stroked in the surface colour so it reads as cut out of the green fill.
        painter.setPen(QPen(theme.surface, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(
            QPolygonF({QPointF(size * 0.28, size * 0.52), QPointF(size * 0.44, size * 0.68),
                       QPointF(size * 0.72, size * 0.36)}));
    } else {
        painter.setPen(QPen(theme.hint, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
    }
    return QIcon(pixmap);
}

} // namespace

TaskTile::TaskTile(ChatTask task, QWidget* parent)
    : QFrame(parent)
    , m_task(std::move(task)) {
    setObjectName(QStringLiteral("taskTile"));
    const AppTheme& theme = appTheme();
    // The #taskTile selector keeps the border and background from cascading to the child labels
    // and button.
    setStyleSheet(QStringLiteral("#taskTile { background: %1; border: 1px solid %2;"
                                 " border-radius: %3px; }")
                      .arg(theme.surface.name(), theme.divider.name())
                      .arg(theme.controlRadius));
    const bool done = m_task.isDone();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 12, 8);
    m_status = new QToolButton(this);
    m_status->setObjectName(QStringLiteral("taskStatus"));
    m_status->setIcon(statusIcon(done, 22));
    m_status->setIconSize(QSize(22, 22));
    m_status->setAutoRaise(true);
    // Not checkable: a click only asks for the change, and the visible state follows the reloaded
    // task.
    m_status->setCheckable(false);
    const QString action = done ? QStringLiteral("未完了に戻す") : QStringLiteral("完了にする");
    // Includes the title so each status button has its own accessible name in a list of tiles.
    m_status->setAccessibleName(action + QStringLiteral(": ") + m_task.title);
    m_status->setToolTip(action);
    connect(m_status, &QToolButton::clicked, this, [this] { Q_EMIT toggleRequested(m_task); });
    row->addWidget(m_status, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    m_title = new QLabel(m_task.title, this);
    m_title->setObjectName(QStringLiteral("taskTitle"));
    // Titles are user text, so rich-text markup is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = theme.font(TextRole::Body, QFont::DemiBold);
    titleFont.setStrikeOut(done);
    m_title->setFont(titleFont);
    column->addWidget(m_title);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    if (m_task.assignee) {
        // A missing avatar URL is passed as an empty string.
        line->addWidget(new UserAvatar({.name = m_task.assignee->name,
                                        .avatarUrl = m_task.assignee->avatarUrl.value_or(QString()),
                                        .size = 20},
                                       this));
        auto* name = new QLabel(m_task.assignee->name, this);
        name->setTextFormat(Qt::PlainText);
        name->setFont(theme.font(TextRole::Small));
        line->addWidget(name);
    }
    if (m_task.dueAt) {
        m_due = new QLabel(shortDateTime(*m_task.dueAt), this);
        m_due->setObjectName(QStringLiteral("taskDue"));
        // Judged once against the current time when the tile is built; it is not re-checked while
        // the tile lives.
        const bool overdue = isOverdue(m_task);
        m_due->setFont(theme.font(TextRole::Small, overdue ? QFont::DemiBold : QFont::Normal));
        // The "overdue" property lets styles and tests tell the two cases apart; non-overdue dates
        // use the muted role.
        m_due->setProperty("overdue", overdue);
        if (overdue)
            m_due->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
        else
            m_due->setProperty("role", QStringLiteral("muted"));
        line->addWidget(m_due);
    }
    line->addStretch(1);
    column->addLayout(line);
    row->addLayout(column, 1);
}

} // namespace velmio
