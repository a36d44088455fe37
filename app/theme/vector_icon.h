#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace velmio {

// The program's small line icons, drawn as vectors in any colour and size, so that
// none depends on a font having the glyph.
enum class VectorIcon {
    Search,
    Bell,
    BellOff,
    Update,
    Logout,
    Login,
    Plus,
    Switch,
    Chevron,
    DragHandle,
    Building,
    Star,
    Chat,
    Person, // one person: direct messages
    Dot,
    Check,
    ProgressRing, // an open ring: something is under way
    Back,         // an arrow to the left: back where the user came from
    Close,
    Download, // an arrow down into a tray: save a copy
    Calendar,
    File,
    Image,
    Attach, // a paper clip
    Chart,  // three bars: a poll
    Send,   // a paper plane
};

// Draws `icon` into `bounds` (a square works best) in `color`.
void paintVectorIcon(QPainter& painter, VectorIcon icon, const QRectF& bounds, const QColor& color);

// A transparent pixmap of `size` logical pixels at `ratio` device pixels each, to paint into.
QPixmap transparentPixmap(QSize size, qreal ratio);

// `icon` as a QIcon of `size` logical pixels, sharp at the screen's pixel ratio.
QIcon vectorIcon(VectorIcon icon, const QColor& color, int size);

} // namespace velmio
