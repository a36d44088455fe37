#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmio {

// The one statement the host runs with administrator rights: the shell running one
// installer script, `/bin/sh '<absolute path>' <sha-256 of the script>`, the path quoted for
// the shell. The updater builds it here and the host reads it back with `parse`; nothing
// else is ever run. The digest pins the script the updater wrote: the host runs a copy out of
// the user's reach and only when the copy still has that digest, so nothing running as the
// user can swap the script between writing and the password prompt.
class AdminInstallerStatement {
public:
    struct Request {
        QString scriptPath;
        QString sha256; // lowercase hex
        bool operator==(const Request&) const = default;
    };

    static QString build(const QString& scriptPath, const QByteArray& scriptContent);

    // The request when `statement` is exactly what `build` makes for an absolute, normalised
    // path and a digest; none for anything else.
    static std::optional<Request> parse(const QString& statement);

    static QString shell() { return QStringLiteral("/bin/sh"); }
};

} // namespace velmio
