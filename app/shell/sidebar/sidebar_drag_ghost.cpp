#include "shell/sidebar/sidebar_drag_ghost.h"

#include "theme/app_theme.h"
#include "theme/vector_icon.h"

#include <QPainter>

namespace velmio {

namespace {
constexpr int shadowRoom = 8; // around the picture, for its shadow and growth
constexpr int dropLineHeight = 2;

// The row as drawn, without a ground of its own where it relies on the list's.
QPixmap pictureOf(QWidget* row) {
    QPixmap picture = transparentPixmap(row->size(), row->devicePixelRatioF());
    row->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}
} // namespace

SidebarDragGhost::SidebarDragGhost(QWidget* row, int grabY, QWidget* list)
    : QWidget(list->window())
    , m_list(list)
    , m_picture(pictureOf(row))
    , m_grabY(grabY)
    , m_dropLine(new QWidget(list->window())) {
    setObjectName(QStringLiteral("dragGhost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRect placed(list->mapTo(parentWidget(), row->pos()), row->size());
    setGeometry(placed.adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom));

    m_dropLine->setObjectName(QStringLiteral("dropLine"));
    m_dropLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dropLine->setAutoFillBackground(true);
    QPalette palette = m_dropLine->palette();
    palette.setColor(QPalette::Window, appTheme().accent);
    m_dropLine->setPalette(palette);
    m_dropLine->hide();

    m_grow.setStartValue(1.0);
    m_grow.setEndValue(liftedScale);
    m_grow.setDuration(120);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
    m_grow.start();
    show();
    raise();
}

SidebarDragGhost::~SidebarDragGhost() {
    delete m_dropLine; // a sibling over the same list: it goes with the drag
}

void SidebarDragGhost::follow(int pointerY, int dropLineY) {
    const QPoint origin = m_list->mapTo(parentWidget(), QPoint(0, 0));
    move(x(), origin.y() + pointerY - m_grabY - shadowRoom);
    m_dropLine->setGeometry(origin.x(), origin.y() + dropLineY - dropLineHeight / 2,
                            m_list->width(), dropLineHeight);
    m_dropLine->show();
    raise();
    m_dropLine->raise(); // over the held row: the drop place shows even right under it
}

void SidebarDragGhost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_picture.deviceIndependentSize() * m_scale;
    const QPointF centre = QRectF(rect()).center();
    const QRectF picture(centre - QPointF(size.width(), size.height()) / 2, size);
    // A soft shadow below: rings of fading dark, a little lower than the picture.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = appTheme().rowRadius;
    for (int ring = shadowRoom - 2; ring > 0; ring -= 2) {
        painter.setBrush(appTheme().sidebar.liftShadow);
        painter.drawRoundedRect(picture.adjusted(-ring, -ring + 3, ring, ring + 3), radius + ring,
                                radius + ring);
    }
    painter.drawPixmap(picture, m_picture, QRectF(m_picture.rect()));
}

} // namespace velmio
