#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmio::host {

// One program per user: a second start (`velmio` again) asks the running one to show its
// window and exits. The running program listens on a socket in the user's runtime folder.
class InstanceActivation : public QObject {
    Q_OBJECT
public:
    explicit InstanceActivation(QString name, QObject* parent = nullptr);

    // The socket of the given application identifier in the runtime folder (mode 0700).
    static QString defaultName(const QString& applicationId);

    // Asks a running program to show itself; true when one answered. Waits briefly, before
    // any window exists.
    static bool activateRunning(const QString& name);

    // Takes the name; a socket left behind by a program that is gone is replaced. False
    // while a running program holds it.
    bool listen();

    static bool isRunning(const QString& name);

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer* m_server;
};

} // namespace velmio::host
