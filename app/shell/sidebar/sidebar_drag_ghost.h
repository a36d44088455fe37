#pragma once

#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace velmio {

// What the user holds while dragging a sidebar room: a picture of the lifted row that follows
// the pointer, grows by 2 % as it is picked up and casts a shadow, and a line where the row
// would drop. Both float over the whole window (a row held past the list's edge stays whole)
// and go when the drag ends.
class SidebarDragGhost : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal liftedScale = 1.02;

    // `row` is pictured as it looks now (lifted); `grabY` is where in the row it was taken.
    SidebarDragGhost(QWidget* row, int grabY, QWidget* list);
    ~SidebarDragGhost() override;

    // The pointer's height in the list, and the height of the drop line there (list
    // coordinates).
    void follow(int pointerY, int dropLineY);
    qreal scale() const { return m_scale; }
    QWidget* dropLine() const { return m_dropLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_list;
    QPixmap m_picture;
    int m_grabY;
    qreal m_scale = 1.0;
    QVariantAnimation m_grow;
    QWidget* m_dropLine;
};

} // namespace velmio
