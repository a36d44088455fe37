#include "services/platform/admin_installer_statement.h"

#include "core/shell_quote.h"

#include <QDir>

namespace velmio {

namespace {

bool isPlainAbsolutePath(const QString& path) {
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false; // no line breaks or other control characters
    }
    return true;
}

} // namespace

QString AdminInstallerStatement::build(const QString& scriptPath) {
    return shell() + QLatin1Char(' ') + shellQuote(scriptPath);
}

std::optional<QString> AdminInstallerStatement::parse(const QString& statement) {
    const QString prefix = shell() + QLatin1Char(' ');
    if (!statement.startsWith(prefix))
        return std::nullopt;
    const QString quoted = statement.mid(prefix.size());
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('\'')) ||
        !quoted.endsWith(QLatin1Char('\'')))
        return std::nullopt;
    // Inside the outer quotes the only allowed quote is the escaped form '\''.
    const QString inner = quoted.mid(1, quoted.size() - 2);
    const QString escaped = QStringLiteral("'\\''");
    QString path;
    for (qsizetype i = 0; i < inner.size();) {
        if (inner.at(i) != QLatin1Char('\'')) {
            path += inner.at(i++);
            continue;
        }
        if (inner.mid(i, escaped.size()) != escaped)
            return std::nullopt;
        path += QLatin1Char('\'');
        i += escaped.size();
    }
    if (!isPlainAbsolutePath(path) || build(path) != statement)
        return std::nullopt;
    return path;
}

} // namespace velmio
