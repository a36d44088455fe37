#pragma once

#include <QCoroTask>
#include <QObject>

class QThread;

namespace velmio {

// Qt loads its TLS backend (a plugin and OpenSSL) on first use, and every QWebSocket uses it
// as it is constructed, even for ws://. That load takes tens of milliseconds: this does it on a
// worker thread, once per process, so that the UI thread is not held while it runs.
class TlsWarmup : public QObject {
    Q_OBJECT
public:
    // Resumes once the backend is loaded; the first call starts the load.
    static QCoro::Task<> ready();

    ~TlsWarmup() override;

Q_SIGNALS:
    void loaded();

private:
    explicit TlsWarmup(QObject* parent);
    static TlsWarmup* instance();
    void markLoaded();

    QThread* m_thread = nullptr;
    bool m_loaded = false;
};

} // namespace velmio
