#pragma once

#include <QCommandLineOption>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>

namespace velmio::cli {

class CliContext;

// One command of the tool. `run` answers what goes to stdout as JSON; an undefined value
// prints nothing.
struct Command {
    QString name;
    QString usage; // the arguments after the name, for the help text
    QString summary;
    QList<QCommandLineOption> options; // the command's own options
    std::function<QCoro::Task<QJsonValue>(CliContext&)> run;
    // Runs only with a stored token or --token; sign-in and sign-out start without one.
    bool needsSession = true;
};

// The commands known to the tool, in the order they were added.
class CommandRegistry {
public:
    void add(Command command);
    const Command* find(const QString& name) const;
    const QList<Command>& commands() const { return m_commands; }
    // Every command's options, each name once.
    QList<QCommandLineOption> allOptions() const;
    QString helpText() const;

private:
    QList<Command> m_commands;
};

} // namespace velmio::cli
