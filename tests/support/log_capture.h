/*
 * Declares a capture whose lifetime brackets the recording: the constructor registers a sink and
 * the destructor removes it by handle.
 */
#pragma once

#include <QStringList>

namespace velmio::test {

// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    // Copying is deleted because the registered sink captures the original object's address.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return m_lines; }
    QStringList linesStartingWith(const QString& prefix) const;
    // Filters all the lines again on each call.
    int count(const QString& prefix) const { return linesStartingWith(prefix).size(); }
    bool contains(const QString& fragment) const;
    void clear() { m_lines.clear(); }

private:
    QStringList m_lines;
    int m_handle;
};

} // namespace velmio::test
