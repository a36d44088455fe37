/*
 * Keeps commands in the order they were added and derives from them the lookup by name, the merged
 * option list and the help text.
 */
#include "command_registry.h"

#include <QSet>

namespace velmio::cli {

void CommandRegistry::add(Command command) {
    m_commands.append(std::move(command));
}

const Command* CommandRegistry::find(const QString& name) const {
    for (const Command& command : m_commands) {
        // Exact, linear match where the first command of a name wins; the pointer stays valid only
        // while the list is not changed.
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

QList<QCommandLineOption> CommandRegistry::allOptions() const {
    QList<QCommandLineOption> options;
    QSet<QString> seen;
    for (const Command& command : m_commands) {
        for (const QCommandLineOption& option : command.options) {
            // An option whose first name is already taken is dropped even if its description or
            // value name differ, so the first command to declare a name defines it.
            if (seen.contains(option.names().first()))
                continue;
            seen.insert(option.names().first());
            options.append(option);
        }
    }
    return options;
}

QString CommandRegistry::helpText() const {
    QString text = QStringLiteral("Commands:\n");
    for (const Command& command : m_commands) {
        text +=
            QStringLiteral("  %1 %2\n      %3\n").arg(command.name, command.usage, command.summary);
    }
    return text;
}

} // namespace velmio::cli
