#pragma once

#include "screens/chat/header/swipe_back_gesture.h"

#include <QWidget>

namespace velmio {

// The 24-pixel strip along the left edge of a screen that takes horizontal drags on top of
// its content and reports a drag that should leave the screen.
class SwipeBackStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripWidth = 24;

    explicit SwipeBackStrip(QWidget* screen);

Q_SIGNALS:
    void backRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    SwipeBackGesture m_gesture;
};

} // namespace velmio
