/*
 * Records log lines by registering a sink that appends each line to m_lines; the queries below
 * scan those lines in the order they were written.
 */
#include "log_capture.h"

#include "core/log.h"

namespace velmio::test {

LogCapture::LogCapture()
    : m_handle(logging::addSink([this](const QString& line) { m_lines.append(line); })) {}

// Removing the sink by its handle keeps the lambda, which captures this, from being called after
// destruction.
LogCapture::~LogCapture() {
    logging::removeSink(m_handle);
}

QStringList LogCapture::linesStartingWith(const QString& prefix) const {
    QStringList result;
    for (const auto& line : m_lines) {
        if (line.startsWith(prefix))
            result.append(line);
    }
    return result;
}

bool LogCapture::contains(const QString& fragment) const {
    for (const auto& line : m_lines) {
        if (line.contains(fragment))
            return true;
    }
    return false;
}

} // namespace velmio::test
