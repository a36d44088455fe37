#pragma once

#include <QObject>

namespace velmio {

// Tells when the machine wakes from sleep: logind's PrepareForSleep(false) on the system bus.
// Where there is no system bus or no logind it stays silent.
class WakeWatcher : public QObject {
    Q_OBJECT
public:
    explicit WakeWatcher(QObject* parent = nullptr);

    bool isWatching() const { return m_watching; }

Q_SIGNALS:
    void woke();

private Q_SLOTS:
    void onPrepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};

} // namespace velmio
