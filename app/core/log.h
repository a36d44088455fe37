#pragma once

#include <QString>

#include <functional>

namespace velmio::logging {

// One log line per event. The line already carries its component's bracketed tag
// ("[API] ..."). Never pass tokens, codes, verifiers or passwords.
void write(const QString& line);

using Sink = std::function<void(const QString& line)>;

// Extra receivers of every line (tests capture with them). Returns a handle for removeSink.
int addSink(Sink sink);
void removeSink(int handle);

// Whether lines also go to stderr (on by default).
void setStderrEnabled(bool enabled);

} // namespace velmio::logging

namespace velmio {

// A component's tag, so call sites read `log("starting")`.
class LogTag {
public:
    explicit constexpr LogTag(const char* tag)
        : m_tag(tag) {}
    void operator()(const QString& message) const;

private:
    const char* m_tag;
};

} // namespace velmio
