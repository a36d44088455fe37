/*
 * Reports the time of the first paint and the resident memory, then ends the event loop with
 * status 0.
 */
#include "first_paint_probe.h"

#include "monotonic_clock.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

namespace velmio::host {

namespace {

long long residentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2)
        return -1;
    // The second field of statm counts resident pages: 5000 pages of 4096 bytes give 5000 × 4 =
    // 20000 kB. Returns -1 when the file cannot be read.
    return fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

void FirstPaintProbe::firstPainted(QWidget*) {
    std::printf("first-paint-ns=%lld rss-kb=%lld\n", monotonicNanoseconds(), residentKilobytes());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace velmio::host
