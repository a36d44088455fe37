#include "core/log.h"

#include "core/log_text.h"

#include <QMap>

#include <cstdio>

namespace velmio::logging {

namespace {

struct Registry {
    QMap<int, Sink> sinks;
    int nextHandle = 1;
    bool toStderr = true;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

} // namespace

void write(const QString& raw) {
    // One event, one line: whatever outside text a caller passed on cannot add lines or
    // reach the terminal as escape sequences.
    const QString line = logtext::escapeControls(raw);
    auto& r = registry();
    if (r.toStderr) {
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
    }
    // Copy first: a sink may remove itself while being called.
    const auto sinks = r.sinks;
    for (const auto& sink : sinks)
        sink(line);
}

int addSink(Sink sink) {
    auto& r = registry();
    const int handle = r.nextHandle++;
    r.sinks.insert(handle, std::move(sink));
    return handle;
}

void removeSink(int handle) {
    registry().sinks.remove(handle);
}

void setStderrEnabled(bool enabled) {
    registry().toStderr = enabled;
}

} // namespace velmio::logging

namespace velmio {

void LogTag::operator()(const QString& message) const {
    logging::write(QLatin1String(m_tag) + QLatin1Char(' ') + message);
}

} // namespace velmio
