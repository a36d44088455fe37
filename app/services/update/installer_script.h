#pragma once

#include <QString>

namespace velmio {

// The shell script that replaces the installed folder with the one in a downloaded archive.
// It may run as root, so PATH is fixed and every path is quoted. Exit codes: 1 general,
// 2 no "velmio" folder in the archive, 3 the new program does not run or the archive's
// signature is invalid, 4 the old folder
// cannot be moved aside, 5 the copy failed (the old folder is put back), 10 no staging
// folder, 11 the archive does not unpack. Its last output line is "OK v<version> user=<owner>".
class InstallerScript {
public:
    // The programs the script runs; tests replace one to make a step fail.
    struct Tools {
        QString tar = QStringLiteral("tar");
        QString cp = QStringLiteral("cp");
        QString mv = QStringLiteral("mv");
    };

    QString logPath;
    QString archivePath;
    QString installedPath;
    // When both are set, the staged copy of the archive is checked again with the openssl
    // tool (if installed), so a file swapped after the program's own check is refused.
    QString signaturePath;
    QString publicKey; // base64 of the raw Ed25519 key
    Tools tools;

    QString text() const;
};

} // namespace velmio
