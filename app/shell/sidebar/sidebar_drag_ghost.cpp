#include "shell/sidebar/sidebar_drag_ghost.h"

#include "theme/app_theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace velmio {

namespace {
constexpr int shadowRoom = 8; // around the picture, for its shadow and growth
constexpr int dropLineHeight = 2;
} // namespace

SidebarDragGhost::SidebarDragGhost(QWidget* row, int grabY, QWidget* list)
    : QWidget(list)
    , m_picture(row->grab())
    , m_grabY(grabY)
    , m_dropLine(new QWidget(list)) {
    setObjectName(QStringLiteral("dragGhost"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
    setGeometry(row->geometry().adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom));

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
    move(x(), pointerY - m_grabY - shadowRoom);
    m_dropLine->setGeometry(0, dropLineY - dropLineHeight / 2, parentWidget()->width(),
                            dropLineHeight);
    m_dropLine->show();
    m_dropLine->raise();
    raise();
}

void SidebarDragGhost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_picture.deviceIndependentSize() * m_scale;
    const QPointF centre = QRectF(rect()).center();
    painter.drawPixmap(QRectF(centre - QPointF(size.width(), size.height()) / 2, size), m_picture,
                       QRectF(m_picture.rect()));
}

} // namespace velmio
