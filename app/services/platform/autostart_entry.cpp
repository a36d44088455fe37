/*
 * Manages a per-user desktop autostart entry. The entry is a .desktop file named by the
 * application id, kept under the XDG config autostart folder, and its presence alone means
 * enabled. Enabling writes a fresh entry whose Exec line runs the program with hiddenFlag.
 * quotedForExec applies desktop-entry Exec quoting, then adds the value escaping on top.
 */
#include "services/platform/autostart_entry.h"

#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmio {

namespace {

constexpr LogTag log("[Autostart]");

QString configFolder() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid and ignored, as the desktop does.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.config");
}

} // namespace

AutostartEntry::AutostartEntry(QString applicationId, QString program)
    : m_applicationId(std::move(applicationId))
    , m_program(std::move(program)) {}

QString AutostartEntry::path() const {
    return configFolder() + QStringLiteral("/autostart/") + m_applicationId +
           QStringLiteral(".desktop");
}

bool AutostartEntry::isEnabled() const {
    // Only existence is checked, so an entry with other contents still counts as enabled.
    return QFileInfo::exists(path());
}

QString AutostartEntry::quotedForExec(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    // An empty argument is never plain, so it becomes a pair of quotes and still counts as one
    // argument.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument)
        plain = plain && !reserved.contains(c);
    QString exec;
    if (plain) {
        exec = argument;
    } else {
        // Inside quotes, ", `, $ and \ take a backslash.
        QString quoted;
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        exec = u'"' + quoted + u'"';
    }
    // Then the value's own escapes: a backslash is doubled, and % is the field-code sign.
    exec.replace(u'\\', QStringLiteral("\\\\"));
    exec.replace(u'%', QStringLiteral("%%"));
    return exec;
}

QString AutostartEntry::contents() const {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=ヴェルミオ\n"
                          "Comment=ログイン時にトレイで起動\n"
                          "Exec=%1 %2\n"
                          "Icon=%3\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedForExec(m_program), hiddenFlag, m_applicationId);
}

bool AutostartEntry::setEnabled(bool on) const {
    const QString file = path();
    if (!on) {
        // Turning off succeeds when no entry exists. It fails only when an existing entry cannot
        // be removed.
        if (QFileInfo::exists(file) && !QFile::remove(file)) {
            log(QStringLiteral("entry not removed: ") + file);
            return false;
        }
        log(QStringLiteral("off"));
        return true;
    }
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(file).path())) {
        log(QStringLiteral("folder not made: ") + QFileInfo(file).path());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(contents().toUtf8()) < 0 || !out.commit()) {
        log(QStringLiteral("entry not written: ") + file);
        return false;
    }
    log(QStringLiteral("on: ") + file);
    return true;
}

} // namespace velmio
