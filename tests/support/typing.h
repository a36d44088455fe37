#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace velmio::test {

// Key presses carrying each character, as a keyboard types them (QTest's own helper takes
// Latin-1 only).
inline void typeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        const int key = c == u'@' ? int(Qt::Key_At) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

} // namespace velmio::test
