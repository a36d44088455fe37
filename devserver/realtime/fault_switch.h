#pragma once

#include <QObject>

class QSocketNotifier;

namespace velmio::devserver {

// Faults for the client's tests to play through, switched at run time and only when the
// server was started with --fault-control: it then reads one command per line on its standard
// input (so only the process that started it can switch anything):
//   http-fail STATUS   every request is answered STATUS (0 ends it)
//   http-delay MS      every answer goes out MS milliseconds late (0 ends it)
//   realtime down|up   drop every WebSocket and refuse new ones, or take them again
//   realtime mute      keep every WebSocket but send nothing on it (what a client that slept
//                      missed); "realtime up" ends it
// Each accepted command is acknowledged on stdout with "fault ok: " and the command.
class FaultSwitch : public QObject {
    Q_OBJECT
public:
    static FaultSwitch& instance();

    // Starts reading commands from standard input.
    void listenOnStdin();
    // Applies one command; false (nothing changed) when it is not understood.
    bool apply(const QString& command);

    int failStatus() const { return m_failStatus; }
    int answerDelayMs() const { return m_answerDelayMs; }
    bool realtimeDown() const { return m_realtimeDown; }
    bool realtimeMuted() const { return m_realtimeMuted; }

Q_SIGNALS:
    void realtimeDownChanged(bool down);

private:
    FaultSwitch() = default;
    void readStdin();

    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
    int m_failStatus = 0;
    int m_answerDelayMs = 0;
    bool m_realtimeDown = false;
    bool m_realtimeMuted = false;
};

} // namespace velmio::devserver
