#pragma once

#include <QString>
#include <QWidget>

namespace velmio::test {

// The first visible descendant of `root` with the given object name, or null. Screens
// that the router replaced may linger hidden until deleted; they never count.
template <typename T = QWidget> T* shownChild(QWidget& root, const QString& objectName) {
    for (T* child : root.findChildren<T*>(objectName)) {
        if (child->isVisible())
            return child;
    }
    return nullptr;
}

} // namespace velmio::test
