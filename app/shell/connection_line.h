#pragma once

#include <QLabel>
#include <QTimer>

namespace velmio {

class LiveSyncService;

// One calm line over the page while the live connection to the service is lost (after a
// moment, so that a short blip shows nothing), and briefly once it is back. Screen readers
// hear each change.
class ConnectionLine : public QLabel {
    Q_OBJECT
public:
    struct Timings {
        int graceMs = 3000;     // a loss shorter than this shows nothing
        int backShownMs = 3000; // how long "back" stays
    };

    explicit ConnectionLine(LiveSyncService* live, QWidget* parent = nullptr);
    ConnectionLine(LiveSyncService* live, Timings timings, QWidget* parent = nullptr);

    void setConnected(bool connected);
    static QString offlineText();
    // A loss is waiting out its moment before it is shown.
    bool isWaitingToSay() const { return m_grace.isActive(); }

private:
    void say(const QString& text);

    QTimer m_grace;
    QTimer m_back;
};

} // namespace velmio
