#pragma once

#include "channel/method_call.h"

#include <QObject>
#include <QString>

namespace velmio::host {

// Runs the updater's installer statement with administrator rights through pkexec, which
// asks the user for the password. Only the one statement form the updater builds is run:
// a fixed root-side step copies the script out of the user's reach, checks its digest and
// runs the copy; the script's path and digest reach it as arguments, never as shell text.
class AdminCommandRunner : public QObject {
    Q_OBJECT
public:
    // pkexec's exit code when the user dismissed the authentication dialog.
    static constexpr int cancelledExitCode = 126;
    // The error number the updater knows as "the user cancelled".
    static constexpr int userCancelledNumber = -128;

    explicit AdminCommandRunner(QString pkexec = QStringLiteral("/usr/bin/pkexec"),
                                QObject* parent = nullptr);

    // Answers the script's output as text, or an error of the updater channel.
    void run(const QVariant& script, MethodReply reply);

private:
    QString m_pkexec;
};

} // namespace velmio::host
