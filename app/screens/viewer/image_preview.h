#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace velmio {

// A picture that fits the view at first and zooms (wheel, +/-, 0 to reset) up to four times
// the scale at which it covers the view, panned by dragging or the arrow keys.
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    ImagePreview(const QString& path, QWidget* parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    QString errorText() const { return m_error; }
    QSize imageSize() const { return m_image.size(); }
    qreal scale() const;
    qreal fitScale() const;
    qreal maxScale() const;
    QPointF offset() const { return m_offset; }

    // Multiplies the zoom by `factor` around `anchor` (view coordinates), within bounds.
    void zoomBy(qreal factor, QPointF anchor);
    void panBy(QPointF delta);
    void resetZoom();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void clampOffset();

    QImage m_image;
    QString m_error;
    qreal m_zoom = 1.0; // relative to the fitting scale
    QPointF m_offset;   // of the picture's centre from the view's centre
    std::optional<QPointF> m_dragFrom;
};

} // namespace velmio
