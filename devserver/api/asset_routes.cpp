/*
 * Serves generated avatar and logo pictures and builds the paths that point to them. A request's
 * file name is parsed into an id and a kind, and the record is fetched. The record's stored kind
 * must equal the requested one before pictureReply renders SVG or PNG with caching and sandbox
 * headers. avatarPath and logoPath produce names in the same "/folder/id.kind" form that the
 * routes read.
 */
#include "api/asset_routes.h"

#include "api/api_context.h"
#include "api/server_pictures.h"
#include "server/http_error.h"
#include "store/stores.h"

namespace velmio::devserver {

namespace {

struct PictureFile {
    qint64 id = 0;
    QString kind; // "svg" or "png"
};

// "<id>.svg" or "<id>.png"; anything else is not a picture of ours.
PictureFile parseFile(const QString& file) {
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const QString kind = dot > 0 ? file.mid(dot + 1) : QString();
    if (kind != QLatin1String("svg") && kind != QLatin1String("png"))
        throw HttpError::notFound();
    bool ok = false;
    const qint64 id = file.left(dot).toLongLong(&ok);
    // The round trip through QString::number rejects other spellings of the same id. "42.png"
    // passes, while "042.png" and "+42.png" give 404, as does "0.png" through id < 1. A name
    // starting with the dot, such as ".png", has already failed above with an empty kind.
    if (!ok || id < 1 || file.left(dot) != QString::number(id))
        throw HttpError::notFound();
    return {id, kind};
}

QString picturePath(const QString& folder, qint64 id, const QString& kind) {
    if (kind.isEmpty())
        return {};
    // For folder "avatars", id 7 and kind "svg" this gives "/avatars/7.svg".
    return QStringLiteral("/%1/%2.%3").arg(folder).arg(id).arg(kind);
}

HttpReply pictureReply(const PictureFile& file, const QString& label,
                       server_pictures::Shape shape) {
    HttpReply reply =
        file.kind == QLatin1String("svg")
            ? HttpReply::bytes(server_pictures::svg(file.id, label, shape), "image/svg+xml")
            : HttpReply::bytes(server_pictures::png(file.id, shape), "image/png");
    // Lets a client cache the picture for one hour (3600 seconds).
    reply.addHeader("Cache-Control", "public, max-age=3600");
    reply.addHeader("X-Content-Type-Options", "nosniff");
    reply.addHeader("Content-Security-Policy", "sandbox");
    return reply;
}

// Initials: the first character of the last word for Japanese-style "family given" names.
QString initialOf(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Takes the last space-separated part of the trimmed name: "Yamada Taro" gives "T", and a
    // blank name gives "?".
    return trimmed.section(QLatin1Char(' '), -1).left(1).toUpper();
}

} // namespace

QString AssetRoutes::avatarPath(const UserRecord& user) {
    return picturePath(QStringLiteral("avatars"), user.id, user.avatar);
}

QString AssetRoutes::logoPath(const TenantRecord& tenant) {
    return picturePath(QStringLiteral("logos"), tenant.id, tenant.logo);
}

void AssetRoutes::install(RouteTable& table) {
    table.open(QStringLiteral("GET"), QStringLiteral("/avatars/{file}"),
               [this](HttpRequest& r) { return avatar(r); });
    table.open(QStringLiteral("GET"), QStringLiteral("/logos/{file}"),
               [this](HttpRequest& r) { return logo(r); });
}

HttpReply AssetRoutes::avatar(HttpRequest& request) {
    const PictureFile file = parseFile(request.param(QStringLiteral("file")));
    const auto user = context_.stores.users.byId(file.id);
    // Only the picture the user has: no avatar, or the other kind, is not found.
    if (!user || user->avatar != file.kind)
        throw HttpError::notFound();
    return pictureReply(file, initialOf(user->name), server_pictures::Shape::Round);
}

HttpReply AssetRoutes::logo(HttpRequest& request) {
    const PictureFile file = parseFile(request.param(QStringLiteral("file")));
    const auto tenant = context_.stores.tenants.byId(file.id);
    if (!tenant || tenant->logo != file.kind)
        throw HttpError::notFound();
    // The logo label is the first character of the tenant name as stored, not upper-cased.
    return pictureReply(file, tenant->name.left(1), server_pictures::Shape::Square);
}

} // namespace velmio::devserver
