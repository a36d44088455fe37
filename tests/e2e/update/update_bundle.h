#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace velmio::test {

// A self-updatable copy of this build in a temporary folder (what the .deb or the archive
// installs), and the files the local server can offer as "a newer version" of it: an archive of
// the same files whose bundle marker names `newerVersion`, a 500-byte archive, and a second
// Ed25519 key that the program does not trust.
class UpdateBundle {
public:
    static inline const QString newerVersion = QStringLiteral("1.1.0+2");

    // False (with error()) when a step failed.
    bool prepare();
    const QString& error() const { return m_error; }

    // The installed folder ("…/velmio") and its program.
    QString installed() const { return m_dir.filePath(QStringLiteral("app/velmio")); }
    QString program() const { return installed() + QStringLiteral("/bin/velmio"); }
    // The version text in the installed folder's marker, or empty.
    QString installedVersion() const;
    // Folders left beside the installed one (backups, staging), by name.
    QStringList leftovers() const;

    QString newerArchive() const { return m_newerArchive; }
    QString shortArchive() const { return m_shortArchive; }
    QString otherKey() const { return m_dir.filePath(QStringLiteral("other-key.pem")); }
    static QString testKey();
    // The local server's arguments that announce `archive`, signed with `key`.
    static QStringList announcing(const QString& archive, const QString& key);

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A running process whose program is `path` (the relaunched copy), if any.
    static std::optional<qint64> running(const QString& path);
    // Ends that process (it is the relaunched copy this test made); false if it stays.
    static bool stop(qint64 pid);
    static QString readText(const QString& path);

private:
    bool run(const QString& program, const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_newerArchive;
    QString m_shortArchive;
    QString m_error;
};

} // namespace velmio::test
