#pragma once

#include <QCoroTask>
#include <QString>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <functional>

namespace velmio {

// How one keychain job ended.
struct KeychainResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text; // a read's value
};

// The keychain library runs on one thread of its own for the whole process. Its set-up (loading
// libsecret, the Secret Service session's key exchange) stays off the UI thread, and every job
// shares the one session that libsecret keeps per GLib main context. The thread belongs to the
// application object and ends with it.
class KeychainThread {
public:
    // Starts the thread, which prepares the keyring session at once (call it right after the
    // application object exists, so that the set-up overlaps the window's).
    static void warmUp();

    // Makes a job on the keychain thread with `makeJob`, starts it there and reports its end to
    // the caller's thread. A job still running after `bound` (most likely waiting on an unlock
    // prompt) is reported as failed; it frees itself whenever it ends.
    using JobFactory = std::function<QKeychain::Job*()>;
    static QCoro::Task<KeychainResult> run(JobFactory makeJob, std::chrono::milliseconds bound);
};

} // namespace velmio
