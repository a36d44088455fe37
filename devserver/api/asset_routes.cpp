#include "api/asset_routes.h"

#include "api/api_context.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

namespace {

qint64 idOfSvg(const QString& file) {
    if (!file.endsWith(QLatin1String(".svg")))
        throw HttpError::notFound();
    bool ok = false;
    const qint64 id = file.chopped(4).toLongLong(&ok);
    if (!ok || id < 1)
        throw HttpError::notFound();
    return id;
}

HttpReply picture(qint64 id, const QString& label, bool round) {
    static const QStringList colours = {QStringLiteral("#4f7cac"), QStringLiteral("#c0392b"),
                                        QStringLiteral("#16a085"), QStringLiteral("#8e44ad"),
                                        QStringLiteral("#d35400"), QStringLiteral("#2c3e50")};
    const QString shape =
        round ? QStringLiteral("<circle cx=\"64\" cy=\"64\" r=\"64\" fill=\"%1\"/>")
              : QStringLiteral("<rect width=\"128\" height=\"128\" rx=\"24\" fill=\"%1\"/>");
    const QString svg =
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" height=\"128\""
            " viewBox=\"0 0 128 128\">%1<text x=\"64\" y=\"82\" font-size=\"52\""
            " font-family=\"sans-serif\" text-anchor=\"middle\" fill=\"#fff\">%2</text></svg>")
            .arg(shape.arg(colours.at(static_cast<int>(id % colours.size()))),
                 label.toHtmlEscaped());
    HttpReply reply = HttpReply::bytes(svg.toUtf8(), "image/svg+xml");
    reply.addHeader("Cache-Control", "public, max-age=3600");
    return reply;
}

// Initials: the first character of the last word for Japanese-style "family given" names.
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    return trimmed.section(QLatin1Char(' '), -1).left(1).toUpper();
}

} // namespace

void AssetRoutes::install(RouteTable& table) {
    table.open(QStringLiteral("GET"), QStringLiteral("/avatars/{file}"),
               [this](HttpRequest& r) { return avatar(r); });
    table.open(QStringLiteral("GET"), QStringLiteral("/logos/{file}"),
               [this](HttpRequest& r) { return logo(r); });
}

HttpReply AssetRoutes::avatar(HttpRequest& request) {
    const qint64 id = idOfSvg(request.param(QStringLiteral("file")));
    const auto user = context_.stores.users.byId(id);
    if (!user)
        throw HttpError::notFound();
    return picture(id, initialOf(user->name), true);
}

HttpReply AssetRoutes::logo(HttpRequest& request) {
    const qint64 id = idOfSvg(request.param(QStringLiteral("file")));
    const auto tenant = context_.stores.tenants.byId(id);
    if (!tenant)
        throw HttpError::notFound();
    return picture(id, tenant->name.left(1), false);
}

} // namespace velmio::devserver
