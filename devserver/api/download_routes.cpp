/*
 * Serves the update offer from the server options: the archive and its optional signature by exact
 * file name, plus a generated release-notes page. When no offer is configured, both routes answer
 * 404.
 */
#include "api/download_routes.h"

#include "api/api_context.h"
#include "server/http_error.h"

namespace velmio::devserver {

void DownloadRoutes::install(RouteTable& table) {
    table.open(QStringLiteral("GET"), QStringLiteral("/downloads/{file}"),
               [this](HttpRequest& r) { return download(r); });
    table.open(QStringLiteral("GET"), QStringLiteral("/release-notes"),
               [this](HttpRequest&) { return releaseNotes(); });
}

HttpReply DownloadRoutes::download(HttpRequest& request) {
    const auto& offer = context_.options.update;
    if (!offer)
        throw HttpError::notFound();
    const QString file = request.param(QStringLiteral("file"));
    if (file == offer->fileName)
        return HttpReply::bytes(offer->archive, "application/gzip");
    // An empty signature counts as none, so the ".sig" name then gets 404 like any other name.
    if (!offer->signature.isEmpty() && file == offer->fileName + QStringLiteral(".sig"))
        return HttpReply::bytes(offer->signature, "application/octet-stream");
    throw HttpError::notFound();
}

HttpReply DownloadRoutes::releaseNotes() {
    const auto& offer = context_.options.update;
    if (!offer)
        throw HttpError::notFound();
    // The version text is HTML-escaped before it is placed in the page.
    return HttpReply::html(
        QStringLiteral(
            "<!doctype html><meta charset=\"utf-8\"><title>Velmio %1</title>"
            "<h1>Velmio %1</h1><p>ローカルサーバーが配布するテスト用の新しいバージョンです。</p>")
            .arg(offer->latest.toHtmlEscaped()));
}

} // namespace velmio::devserver
