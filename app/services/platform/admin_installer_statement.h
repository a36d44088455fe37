#pragma once

#include <QString>

#include <optional>

namespace velmio {

// The one statement the host runs with administrator rights: the shell running one
// installer script, `/bin/sh '<absolute path>'`, the path quoted for the shell. The updater
// builds it here and the host reads it back with `parse`; nothing else is ever run.
class AdminInstallerStatement {
public:
    static QString build(const QString& scriptPath);

    // The script's path when `statement` is exactly what `build` makes for an absolute,
    // normalised path; none for anything else.
    static std::optional<QString> parse(const QString& statement);

    static QString shell() { return QStringLiteral("/bin/sh"); }
};

} // namespace velmio
