#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace velmio {

// The image preview's visible zoom controls: out, the current size in per cent, in, the
// picture's own size and fitted to the view. It only reports presses; the preview owns
// the zoom and tells the bar what to show.
class ZoomBar : public QFrame {
    Q_OBJECT
public:
    explicit ZoomBar(QWidget* parent = nullptr);

    // Shows `scale` as a percentage and enables in and out as far as they can go.
    void showScale(qreal scale, bool canZoomIn, bool canZoomOut);

    QToolButton* zoomInButton() const { return m_in; }
    QToolButton* zoomOutButton() const { return m_out; }
    QToolButton* actualSizeButton() const { return m_actual; }
    QToolButton* fitButton() const { return m_fit; }
    QString percentText() const;

Q_SIGNALS:
    void zoomInRequested();
    void zoomOutRequested();
    void actualSizeRequested();
    void fitRequested();

private:
    QToolButton* addButton(const QString& text, const QString& action);

    QToolButton* m_out = nullptr;
    QLabel* m_percent = nullptr;
    QToolButton* m_in = nullptr;
    QToolButton* m_actual = nullptr;
    QToolButton* m_fit = nullptr;
};

} // namespace velmio
