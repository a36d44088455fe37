#pragma once

#include <QString>

namespace velmio {

// The desktop's autostart entry of the program ("<config>/autostart/<application id>.desktop",
// the config folder being $XDG_CONFIG_HOME or ~/.config): present, the session starts the
// program at login, hidden in the tray ("--hidden").
class AutostartEntry {
public:
    static inline const QString hiddenFlag = QStringLiteral("--hidden");

    // `program`: the absolute path of the program to start.
    AutostartEntry(QString applicationId, QString program);

    QString path() const;
    bool isEnabled() const;
    // Writes or removes the entry; false (and logged) when that failed.
    bool setEnabled(bool on) const;
    // The entry's text.
    QString contents() const;

    // `argument` quoted for an Exec line when it needs quotes.
    static QString quotedForExec(const QString& argument);

private:
    QString m_applicationId;
    QString m_program;
};

} // namespace velmio
