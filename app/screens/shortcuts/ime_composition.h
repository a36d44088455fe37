#pragma once

#include <QObject>

namespace velmio {

// Whether an input method is composing text anywhere in the program. Keyboard shortcuts
// check it so that keys meant for a kana-kanji conversion never switch rooms.
class ImeComposition : public QObject {
    Q_OBJECT

public:
    // Starts watching input method events; idempotent. Needs the application object.
    static void install();
    static bool active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool m_composing = false;
};

} // namespace velmio
