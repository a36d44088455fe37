#pragma once

#include <QDir>
#include <QString>

namespace velmio::test {

// Where a test leaves files for people to look at (screenshots): <build>/test-artifacts.
inline QString artifactPath(const QString& file) {
    const QString dir = qEnvironmentVariable("VELMIO_BINARY_DIR", QDir::tempPath()) +
                        QStringLiteral("/test-artifacts");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + file;
}

} // namespace velmio::test
