#include "api/app_versions.h"

#include "server/log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmio::devserver {

QJsonValue appVersions(const QString& dataDir) {
    QFile file(QDir(dataDir).filePath(QStringLiteral("app_versions.json")));
    if (!file.exists()) {
        return QJsonObject{{QStringLiteral("macos"),
                            QJsonObject{{QStringLiteral("latest"), QStringLiteral("1.0.0+1")},
                                        {QStringLiteral("minimum"), QStringLiteral("1.0.0+0")}}}};
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) {
        logLine(QStringLiteral("[devserver] app_versions.json cannot be read"));
        return QJsonValue();
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) {
        logLine(QStringLiteral("[devserver] app_versions.json is not a JSON object"));
        return QJsonValue();
    }
    return document.object();
}

} // namespace velmio::devserver
