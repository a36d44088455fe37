#pragma once

#include <QPushButton>

namespace velmio {

// A small rounded button floating over the timeline at its top or bottom edge, centred: a way
// to a place the user cannot see ("新しいメッセージ" below, "未読の先頭へ" above). It follows the
// timeline's size and stays above its rows; it starts hidden.
class TimelineJumpPill : public QPushButton {
    Q_OBJECT
public:
    enum class Edge { Top, Bottom };

    TimelineJumpPill(const QString& text, Edge edge, QWidget* timeline);

    // Shows or hides it, keeping its place; a pill that appears is announced.
    void setShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Edge m_edge;
};

} // namespace velmio
