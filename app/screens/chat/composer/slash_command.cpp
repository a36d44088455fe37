#include "screens/chat/composer/slash_command.h"

namespace velmio {

SlashCommand SlashCommand::parse(const QString& trimmed, const std::optional<QString>& userName) {
    int split = -1;
    for (int i = 0; i < trimmed.size(); ++i) {
        if (trimmed.at(i).isSpace()) {
            split = i;
            break;
        }
    }
    const QString command = (split < 0 ? trimmed : trimmed.left(split)).mid(1).toLower();
    const QString argument = split < 0 ? QString() : trimmed.mid(split + 1).trimmed();
    const SlashCommand asTyped{Kind::Send, trimmed, 0};

    if (command == u"me") {
        if (argument.isEmpty() || !userName)
            return asTyped;
        // No blank before the closing underscore, or Markdown would not read it as emphasis.
        return {Kind::Send, QStringLiteral("_%1 %2_").arg(*userName, argument), 0};
    }
    if (command == u"shrug") {
        // Escaped for Markdown: a lone backslash would escape the arm's "_" (and vanish), and
        // two bare underscores would pair up as emphasis around "(ツ)".
        const QString face = QStringLiteral("¯\\\\\\_(ツ)\\_/¯");
        return {Kind::Send, argument.isEmpty() ? face : argument + u' ' + face, 0};
    }
    if (command == u"dnd") {
        if (argument.isEmpty())
            return {Kind::DndUsage, {}, 0};
        if (argument == u"off" || argument == u"0")
            return {Kind::Dnd, {}, 0};
        bool ok = false;
        const int minutes = argument.toInt(&ok, 10);
        return {Kind::Dnd, {}, ok ? minutes : 0};
    }
    if (command == u"shortcuts")
        return {Kind::Shortcuts, {}, 0};
    return asTyped;
}

} // namespace velmio
