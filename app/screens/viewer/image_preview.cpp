/*
 * Shows one picture with zoom and pan. The view state is m_sizing, m_freeScale and m_offset:
 * scale() derives the current scale from them, and paintEvent draws the picture centred plus the
 * offset. Every change goes through viewChanged, which clamps the offset, updates the zoom bar and
 * repaints. A large file is decoded by a coroutine while a busy bar shows; present stores the
 * result on either path.
 */
#include "screens/viewer/image_preview.h"

#include "core/fire_and_forget.h"
#include "core/log.h"
#include "screens/viewer/image_decoder.h"
#include "screens/viewer/zoom_bar.h"
#include "theme/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmio {

namespace {

constexpr qreal zoomStep = 1.25;
constexpr qreal panStep = 40.0;
constexpr int barMargin = 16; // between the zoom bar and the foot of the view
constexpr LogTag log("[ImagePreview]");

QProgressBar* busyIndicator(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("imageDecoding"));
    bar->setAccessibleName(QStringLiteral("画像を読み込み中"));
    // A range of 0 to 0 makes the bar an indeterminate, animated one with no value.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(200, 6);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, appTheme().onViewer);
    bar->setPalette(palette);
    return bar;
}

} // namespace

ImagePreview::ImagePreview(const QString& path, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("imagePreview"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setAccessibleName(QStringLiteral("画像"));
    setAccessibleDescription(QStringLiteral("ホイールか + と - で拡大縮小、0 で最初の大きさ、"
                                            "1 で実際のサイズ、ドラッグか矢印キーで移動"));

    m_bar = new ZoomBar(this);
    m_bar->setCursor(Qt::ArrowCursor);
    connect(m_bar, &ZoomBar::zoomInRequested, this, &ImagePreview::zoomIn);
    connect(m_bar, &ZoomBar::zoomOutRequested, this, &ImagePreview::zoomOut);
    connect(m_bar, &ZoomBar::actualSizeRequested, this, &ImagePreview::showActualSize);
    connect(m_bar, &ZoomBar::fitRequested, this, &ImagePreview::fitToView);
    // Only the header is read here. A small picture is decoded synchronously inside the
    // constructor, and a large one arrives later through decodeInBackground.
    if (ImageDecoder::isLarge(path)) {
        m_decoding = true;
        m_bar->hide();
        m_progress = busyIndicator(this);
        fireAndForget(decodeInBackground(path), log);
    } else {
        present(ImageDecoder::decode(path));
    }
}

QCoro::Task<> ImagePreview::decodeInBackground(QString path) {
    // The widget can be deleted while the worker decodes, so the guard is checked after resuming,
    // before any member is touched.
    QPointer<ImagePreview> self(this);
    const DecodedImage decoded = co_await ImageDecoder::decodeInBackground(std::move(path));
    if (!self)
        co_return;
    m_decoding = false;
    m_progress->hide();
    present(decoded);
    Q_EMIT this->decoded();
}

// Used by both decode paths. On failure the error becomes the accessible name and the text that
// paintEvent draws, and hasImage keeps the zoom bar hidden.
void ImagePreview::present(const DecodedImage& decoded) {
    m_image = decoded.image;
    if (m_image.isNull())
        m_error = QStringLiteral("画像を 表示できません: ") + decoded.error;
    // The reader hears what the picture is before how to move it.
    setAccessibleName(
        m_image.isNull()
            ? m_error
            : QStringLiteral("画像 %1 × %2 ピクセル").arg(m_image.width()).arg(m_image.height()));
    m_bar->setVisible(hasImage());
    viewChanged();
}

qreal ImagePreview::fitScale() const {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1.0;
    // Fitting scale is the smaller of the two ratios. For example, a 4000×2000 picture in an
    // 800×600 view gives min(0.2, 0.3) = 0.2. With no picture or no size yet, it falls back to 1.
    return std::min(qreal(width()) / m_image.width(), qreal(height()) / m_image.height());
}

qreal ImagePreview::homeScale() const {
    // A 400×300 picture in an 800×600 view would fit at 2, so this caps it at 1; the 4000×2000 one
    // keeps 0.2.
    return std::min(1.0, fitScale());
}

qreal ImagePreview::maxScale() const {
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 4.0;
    // The cover scale fills the view on both axes. For 4000×2000 in 800×600 it is 0.3, so the
    // limit is max(1.2, 1) = 1.2.
    const qreal cover =
        std::max(qreal(width()) / m_image.width(), qreal(height()) / m_image.height());
    // A picture much larger than the view can still be seen at its own size.
    return std::max(4.0 * cover, 1.0);
}

qreal ImagePreview::scale() const {
    switch (m_sizing) {
    case Sizing::Home:
        return homeScale();
    case Sizing::Fit:
        return fitScale();
    case Sizing::Free:
        break;
    }
    // The stored free scale is clamped on every read, so after a resize it still lies between home
    // and max.
    return std::clamp(m_freeScale, homeScale(), maxScale());
}

void ImagePreview::zoomBy(qreal factor, QPointF anchor) {
    const qreal before = scale();
    const qreal after = std::clamp(before * factor, homeScale(), maxScale());
    m_sizing = Sizing::Free;
    m_freeScale = after;
    // Keep the point under the anchor where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF fromPicture = anchor - centre - m_offset;
    // With a scale of 1 going to 2, zero offset, and the anchor 100 px right of centre,
    // fromPicture is 100 and the offset moves by 100 − 200 = −100. The picture point under the
    // anchor stays put, before viewChanged clamps.
    m_offset += fromPicture - fromPicture * (after / before);
    viewChanged();
}

void ImagePreview::zoomIn() {
    zoomBy(zoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void ImagePreview::zoomOut() {
    zoomBy(1.0 / zoomStep, QPointF(width() / 2.0, height() / 2.0));
}

void ImagePreview::panBy(QPointF delta) {
    m_offset += delta;
    viewChanged();
}

void ImagePreview::resetZoom() {
    setSizing(Sizing::Home);
}

void ImagePreview::showActualSize() {
    setSizing(Sizing::Free, 1.0);
}

void ImagePreview::fitToView() {
    setSizing(Sizing::Fit);
}

void ImagePreview::setSizing(Sizing sizing, qreal freeScale) {
    m_sizing = sizing;
    m_freeScale = freeScale;
    // Each preset also recentres the picture.
    m_offset = {};
    viewChanged();
}

void ImagePreview::viewChanged() {
    // The picture may move only as far as it overhangs the view.
    const qreal s = scale();
    // Half the amount by which the scaled picture overhangs the view, or zero when it is smaller,
    // which pins a small picture to the centre.
    const qreal spareX = std::max(0.0, (m_image.width() * s - width()) / 2.0);
    const qreal spareY = std::max(0.0, (m_image.height() * s - height()) / 2.0);
    m_offset.setX(std::clamp(m_offset.x(), -spareX, spareX));
    m_offset.setY(std::clamp(m_offset.y(), -spareY, spareY));
    // A tolerance relative to the scale, so a scale that equals a bound after rounding still
    // counts as being at it.
    const qreal slack = 1e-9 * s;
    m_bar->showScale(s, s<maxScale() - slack, s> homeScale() + slack);
    update();
}

void ImagePreview::placeZoomBar() {
    // The bar is placed by hand, not by a layout; raise keeps it painted above the picture.
    m_bar->adjustSize();
    const QSize size = m_bar->sizeHint();
    m_bar->setGeometry((width() - size.width()) / 2, height() - size.height() - barMargin,
                       size.width(), size.height());
    m_bar->raise();
}

void ImagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), appTheme().viewerBackground);
    if (m_image.isNull()) {
        painter.setPen(appTheme().onViewer);
        painter.drawText(rect().adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap,
                         m_error);
        return;
    }
    const qreal s = scale();
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    // The picture's centre sits at the view's centre plus m_offset.
    const QPointF topLeft = QPointF(width() / 2.0, height() / 2.0) + m_offset -
                            QPointF(size.width(), size.height()) / 2;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(topLeft, size), m_image);
}

void ImagePreview::wheelEvent(QWheelEvent* event) {
    // angleDelta is in eighths of a degree, so 120 is one standard notch and zooms by 1.25. A half
    // notch from a fine-grained device zooms by √1.25.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(zoomStep, steps), event->position());
    event->accept();
}

void ImagePreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
}

void ImagePreview::mouseMoveEvent(QMouseEvent* event) {
    // m_dragFrom is set only by a left press, so moves without one do nothing.
    if (!m_dragFrom)
        return;
    panBy(event->position() - *m_dragFrom);
    // Each move pans by the change since the last event, so the picture follows the pointer.
    m_dragFrom = event->position();
}

void ImagePreview::mouseReleaseEvent(QMouseEvent*) {
    m_dragFrom.reset();
    setCursor(Qt::OpenHandCursor);
}

void ImagePreview::mouseDoubleClickEvent(QMouseEvent* event) {
    // Toggles the zoom: when zoomed in it goes back home, otherwise it doubles around the clicked
    // point.
    if (scale() > homeScale())
        resetZoom();
    else
        zoomBy(2.0, event->position());
}

void ImagePreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    case Qt::Key_0:
        resetZoom();
        return;
    case Qt::Key_1:
        showActualSize();
        return;
    case Qt::Key_Left:
        // The arrows move the picture the opposite way, so the view seems to travel towards the
        // arrow.
        panBy({panStep, 0});
        return;
    case Qt::Key_Right:
        panBy({-panStep, 0});
        return;
    case Qt::Key_Up:
        panBy({0, panStep});
        return;
    case Qt::Key_Down:
        panBy({0, -panStep});
        return;
    default:
        // Keys not handled here go to QWidget, which ignores them so they propagate to the parent.
        QWidget::keyPressEvent(event);
    }
}

void ImagePreview::resizeEvent(QResizeEvent*) {
    // The bar and the busy indicator have no layout, and the fit and home scales depend on the
    // size, so all of them are redone here.
    placeZoomBar();
    if (m_progress)
        m_progress->move((width() - m_progress->width()) / 2,
                         (height() - m_progress->height()) / 2);
    viewChanged();
}

} // namespace velmio
