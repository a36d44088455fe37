#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>

namespace velmio::test {

// Installed on a window: the activation token in the environment each time the window is
// raised (Qt's Wayland platform reads it from there when the window is activated).
class RaiseRecorder : public QObject {
public:
    QStringList tokens;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ZOrderChange)
            tokens << qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
        return QObject::eventFilter(watched, event);
    }
};

} // namespace velmio::test
