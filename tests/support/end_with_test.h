#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace velmio::test {

// A fixture's helper process (local server, bus, keyring) ends when the test process does,
// even when the test crashed before its fixtures could stop it: left running, it would keep
// the test runner waiting on its output until the time limit.
inline void endWithTest(QProcess& process) {
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace velmio::test
