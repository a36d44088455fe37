#pragma once

#include "live/realtime_options.h"

#include <QObject>
#include <QUrl>

namespace velmio::devserver {

class DemoActivity;
class DevServer;
class PusherServer;

// The WebSocket server beside the REST interface: it hears every change of the DevServer,
// signs its channel authorisations and, when asked, runs the demo activity.
class RealtimeSide : public QObject {
    Q_OBJECT
public:
    RealtimeSide(DevServer& server, RealtimeOptions options, QObject* parent = nullptr);
    ~RealtimeSide() override;

    // Listens on 127.0.0.1 and plugs into the DevServer (after its start()); returns the
    // WebSocket base address. Throws when the port cannot be had.
    QUrl start();

private:
    DevServer& m_server;
    RealtimeOptions m_options;
    PusherServer* m_pusher = nullptr;
    DemoActivity* m_demo = nullptr;
};

} // namespace velmio::devserver
