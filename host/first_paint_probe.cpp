#include "first_paint_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace velmio::host {

namespace {

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long long residentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    return fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

FirstPaintProbe::FirstPaintProbe(QString objectName, QObject* parent)
    : QObject(parent)
    , m_objectName(std::move(objectName)) {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstPaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (!m_reported && event->type() == QEvent::Paint && watched->objectName() == m_objectName) {
        const QVariant ready = watched->property("benchReady");
        if (!ready.isValid() || ready.toBool()) {
            m_reported = true;
            // Report once this paint has been handed to the screen.
            QTimer::singleShot(0, this, &FirstPaintProbe::report);
        }
    }
    return QObject::eventFilter(watched, event);
}

void FirstPaintProbe::report() {
    std::printf("first-paint-ns=%lld rss-kb=%lld\n", monotonicNanoseconds(), residentKilobytes());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace velmio::host
