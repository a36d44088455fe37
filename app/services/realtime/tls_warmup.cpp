#include "services/realtime/tls_warmup.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

namespace velmio {

TlsWarmup::TlsWarmup(QObject* parent)
    : QObject(parent) {
    QPointer<TlsWarmup> self(this);
    m_thread = QThread::create([self] {
        // Loads and initialises the backend under Qt's own lock.
        QSslConfiguration::defaultConfiguration();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self] {
                if (self)
                    self->markLoaded();
            },
            Qt::QueuedConnection);
    });
    m_thread->setParent(this);
    m_thread->start();
}

TlsWarmup::~TlsWarmup() {
    // The process may end while the load still runs: it must not outlive its thread object.
    m_thread->wait();
}

TlsWarmup* TlsWarmup::instance() {
    static QPointer<TlsWarmup> warmup;
    if (!warmup)
        warmup = new TlsWarmup(QCoreApplication::instance());
    return warmup;
}

void TlsWarmup::markLoaded() {
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<> TlsWarmup::ready() {
    QPointer<TlsWarmup> warmup(instance());
    // The flag and the signal both change on this thread: no signal is missed in between.
    if (!warmup->m_loaded)
        co_await qCoro(warmup.data(), &TlsWarmup::loaded);
}

} // namespace velmio
