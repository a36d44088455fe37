/*
 * Builds the client-version answer. In order of preference it uses the configured update offer,
 * then a built-in default when the data directory has no file, then the file's object.
 */
#include "api/app_versions.h"

#include "api/api_context.h"
#include "server/log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace velmio::devserver {

namespace {

QJsonObject offered(const ApiContext& context, const UpdateOffer& offer) {
    // The file name is percent-encoded so it stays one path segment: "My App.zip" becomes
    // "My%20App.zip".
    const QString file = QString::fromLatin1(QUrl::toPercentEncoding(offer.fileName));
    return {
        {QStringLiteral("macos"),
         QJsonObject{
             {QStringLiteral("latest"), offer.latest},
             {QStringLiteral("minimum"), offer.minimum},
             {QStringLiteral("download_url"), context.url(QStringLiteral("/downloads/") + file)},
             {QStringLiteral("release_notes_url"), context.url(QStringLiteral("/release-notes"))},
         }}};
}

} // namespace

QJsonValue appVersions(const ApiContext& context) {
    if (context.options.update)
        return offered(context, *context.options.update);
    QFile file(QDir(context.options.dataDir).filePath(QStringLiteral("app_versions.json")));
    if (!file.exists()) {
        return QJsonObject{{QStringLiteral("macos"),
                            QJsonObject{{QStringLiteral("latest"), QStringLiteral("1.0.0+1")},
                                        {QStringLiteral("minimum"), QStringLiteral("1.0.0+0")}}}};
    }
    // Files larger than 1 MiB (1 << 20 = 1,048,576 bytes) are treated like unreadable ones.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) {
        logLine(QStringLiteral("[devserver] app_versions.json cannot be read"));
        return QJsonValue();
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    // Valid JSON that is an array also fails here, since only an object is answered.
    if (!document.isObject()) {
        logLine(QStringLiteral("[devserver] app_versions.json is not a JSON object"));
        return QJsonValue();
    }
    return document.object();
}

} // namespace velmio::devserver
