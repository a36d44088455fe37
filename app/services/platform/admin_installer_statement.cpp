/*
 * Builds the privileged install command and reads it back strictly. build hashes the script and
 * joins the shell, the quoted path and the hex digest. parse accepts a string only when rebuilding
 * it from the recovered path and digest gives exactly the same text, so any other spacing, quoting
 * or path form is refused.
 */
#include "services/platform/admin_installer_statement.h"

#include "core/shell_quote.h"

#include <QCryptographicHash>
#include <QDir>

namespace velmio {

namespace {

bool isPlainAbsolutePath(const QString& path) {
    // cleanPath must leave the path unchanged, which rules out "..", ".", doubled slashes and
    // trailing slashes. For example, "/tmp/../etc/x" fails.
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path)
        return false;
    for (const QChar c : path) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false; // no line breaks or other control characters
    }
    return true;
}

bool isSha256Hex(const QString& digest) {
    // Lowercase only, because build uses toHex, which writes lowercase; an uppercase digest could
    // never round-trip.
    if (digest.size() != 64)
        return false;
    for (const QChar c : digest) {
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('f')))
            return false;
    }
    return true;
}

QString statementFor(const QString& path, const QString& digest) {
    return AdminInstallerStatement::shell() + QLatin1Char(' ') + shellQuote(path) +
           QLatin1Char(' ') + digest;
}

} // namespace

QString AdminInstallerStatement::build(const QString& scriptPath, const QByteArray& scriptContent) {
    const QByteArray digest = QCryptographicHash::hash(scriptContent, QCryptographicHash::Sha256);
    return statementFor(scriptPath, QString::fromLatin1(digest.toHex()));
}

std::optional<AdminInstallerStatement::Request>
AdminInstallerStatement::parse(const QString& statement) {
    const QString prefix = shell() + QLatin1Char(' ');
    // The digest holds no blanks, so the last blank separates it from the path even when the path
    // contains spaces.
    const qsizetype lastBlank = statement.lastIndexOf(QLatin1Char(' '));
    if (!statement.startsWith(prefix) || lastBlank < prefix.size())
        return std::nullopt;
    const QString quoted = statement.mid(prefix.size(), lastBlank - prefix.size());
    const QString digest = statement.mid(lastBlank + 1);
    if (quoted.size() < 2 || !quoted.startsWith(QLatin1Char('\'')) ||
        !quoted.endsWith(QLatin1Char('\'')) || !isSha256Hex(digest))
        return std::nullopt;
    // Inside the outer quotes the only allowed quote is the escaped form '\''.
    const QString inner = quoted.mid(1, quoted.size() - 2);
    const QString escaped = QStringLiteral("'\\''");
    QString path;
    // Undoes the quoting: the quoted body it'\''s gives back it's. Any other quote character
    // refuses the statement.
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
    // The rebuild-and-compare step refuses any text that build would not produce for this path and
    // digest.
    if (!isPlainAbsolutePath(path) || statementFor(path, digest) != statement)
        return std::nullopt;
    return Request{path, digest};
}

} // namespace velmio
