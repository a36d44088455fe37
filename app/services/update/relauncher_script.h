#pragma once

#include <QString>

namespace velmio {

// The detached shell script that waits (at most 30 s) for the old process to end and then
// starts the installed program on its own session, logging to `logPath`.
class RelauncherScript {
public:
    QString logPath;
    QString installedPath;
    qint64 pid = 0;

    QString text() const;
    // The program it starts.
    QString programPath() const { return installedPath + QStringLiteral("/bin/velmio"); }
};

} // namespace velmio
