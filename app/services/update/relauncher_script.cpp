/*
 * Builds a POSIX shell script that waits for the old process to exit, then starts the installed
 * program detached in its own session and appends each step to a log. text() writes the variable
 * assignments in front of the fixed body, which reads them as $LOG, $PROGRAM and $OLD_PID.
 */
#include "services/update/relauncher_script.h"

#include "services/update/shell_quote.h"

namespace velmio {

namespace {

// The script polls the old pid up to 150 times, 0.2 s apart (30 s at most), then waits 0.5 s more.
// A program that is not executable is only logged, and the script still exits 0.
constexpr char body[] = R"SH(
log() { printf '[%s] %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$1" >> "$LOG"; }
log "relauncher started, waiting for pid $OLD_PID"
i=0
while [ "$i" -lt 150 ]; do
  kill -0 "$OLD_PID" 2>/dev/null || break
  sleep 0.2
  i=$((i + 1))
done
sleep 0.5
log "launching $PROGRAM"
if [ -x "$PROGRAM" ]; then
  setsid nohup "$PROGRAM" >> "$LOG" 2>&1 < /dev/null &
  log "launch status 0, pid $!"
else
  log "launch status 1: not executable"
fi
exit 0
)SH";

} // namespace

QString RelauncherScript::text() const {
    // The paths are single-quoted so that spaces or quotes stay one word; the pid is only digits.
    // The body starts with a newline that ends the OLD_PID line, e.g. OLD_PID=4321.
    return QStringLiteral("#!/bin/sh\nPATH=/usr/sbin:/usr/bin:/sbin:/bin\nexport PATH\n") +
           QStringLiteral("LOG=") + shellQuote(logPath) + QStringLiteral("\nPROGRAM=") +
           shellQuote(programPath()) + QStringLiteral("\nOLD_PID=") + QString::number(pid) +
           QString::fromUtf8(body);
}

} // namespace velmio
