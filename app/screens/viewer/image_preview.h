#pragma once

#include <QCoroTask>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

class QProgressBar;

namespace velmio {

struct DecodedImage;
class ZoomBar;

// A picture shown at its own size when it fits the view and fitted to the view when it does
// not. It zooms with the wheel, + and -, or the zoom bar at its foot (out, in, 100 %, fit),
// from that first size up to four times the scale at which it covers the view (and at least
// to its own size); 0 goes back to the first size, 1 to the picture's own. It pans by
// dragging or with the arrow keys. A large picture is decoded in the background, with a
// progress indicator meanwhile.
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    ImagePreview(const QString& path, QWidget* parent = nullptr);

    bool isDecoding() const { return m_decoding; }
    bool hasImage() const { return !m_image.isNull(); }
    QString errorText() const { return m_error; }
    QSize imageSize() const { return m_image.size(); }
    qreal scale() const;
    qreal fitScale() const;
    // The first scale: 1 when the picture fits, else the fitting one. Zooming out stops there.
    qreal homeScale() const;
    qreal maxScale() const;
    QPointF offset() const { return m_offset; }
    ZoomBar* zoomBar() const { return m_bar; }

    // Multiplies the zoom by `factor` around `anchor` (view coordinates), within bounds.
    void zoomBy(qreal factor, QPointF anchor);
    void zoomIn();
    void zoomOut();
    void panBy(QPointF delta);
    void resetZoom();
    void showActualSize();
    void fitToView();

Q_SIGNALS:
    // A picture decoded in the background is there (or its error).
    void decoded();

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
    // Home and Fit follow the view's size; Free keeps the scale the user zoomed to.
    enum class Sizing { Home, Fit, Free };

    QCoro::Task<> decodeInBackground(QString path);
    void present(const DecodedImage& decoded);
    void setSizing(Sizing sizing, qreal freeScale = 1.0);
    void viewChanged();
    void placeZoomBar();

    QImage m_image;
    QString m_error;
    Sizing m_sizing = Sizing::Home;
    qreal m_freeScale = 1.0;
    QPointF m_offset; // of the picture's centre from the view's centre
    std::optional<QPointF> m_dragFrom;
    ZoomBar* m_bar = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_decoding = false;
};

} // namespace velmio
