#pragma once

#include <QPixmap>
#include <QPointF>
#include <QString>

class QPainter;

namespace velmio {

// Draws a user's avatar as UserAvatar does (picture or initial, presence dot), at a point of a
// custom-painted surface.
struct AvatarPainter {
    QString name;
    QPixmap picture; // null: the initial is drawn
    int size = 38;
    bool online = false;
    bool away = false;

    void paint(QPainter& painter, const QPointF& topLeft) const;
};

} // namespace velmio
