/*
 * Matches request paths against registered patterns segment by segment and captures {name} and
 * {name:int} segments as params. Routes are tried in the order they were registered, and the first
 * that fits both path and method wins. A path that matches with another method marks the path as
 * known, so the pipeline can answer 405 instead of 404.
 */
#include "server/router.h"

#include <QUrl>

#include <algorithm>

namespace velmio::devserver {

namespace {

QStringList splitPath(const QString& path) {
    // Empty segments are dropped, so '/rooms//5/' splits like '/rooms/5'. Each segment is
    // percent-decoded after the split, so an encoded '/' stays inside one segment.
    QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = QUrl::fromPercentEncoding(part.toUtf8());
    return parts;
}

bool isDigits(const QString& text) {
    // At most 18 digits are allowed, so the value always fits a qint64 when id() converts it.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

void Router::add(const QString& method, const QString& pattern, Handler handler,
                 RouteOptions options) {
    routes_.push_back(Route{method, pattern, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts),
                            std::move(handler), options});
}

bool Router::matchSegments(const Route& route, const QStringList& parts,
                           QHash<QString, QString>& params) {
    if (route.segments.size() != parts.size())
        return false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& segment = route.segments.at(i);
        if (!segment.startsWith(QLatin1Char('{'))) {
            if (segment != parts.at(i))
                return false;
            continue;
        }
        // Strips the braces, so '{roomId:int}' gives the name 'roomId' and the type 'int'. A type
        // other than int accepts any segment.
        const QString inner = segment.mid(1, segment.size() - 2);
        const qsizetype colon = inner.indexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? inner : inner.left(colon);
        if (colon >= 0 && inner.mid(colon + 1) == QLatin1String("int") && !isDigits(parts.at(i)))
            return false;
        params.insert(name, parts.at(i));
    }
    return true;
}

Router::Match Router::match(const QString& method, const QString& path) const {
    const QStringList parts = splitPath(path);
    Match result;
    for (const Route& route : routes_) {
        QHash<QString, QString> params;
        if (!matchSegments(route, parts, params))
            continue;
        result.pathKnown = true;
        if (route.method == method) {
            result.route = &route;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}

QString Router::loggablePath(const QString& path) const {
    const QStringList parts = splitPath(path);
    for (const Route& route : routes_) {
        if (!route.options.secretPath)
            continue;
        // The literal segments before the first capture: the secret follows them.
        qsizetype literal = 0;
        while (literal < route.segments.size() &&
               !route.segments.at(literal).startsWith(QLatin1Char('{')))
            ++literal;
        // A route applies only when the path has at least one segment beyond the literal prefix,
        // which is where the secret would be.
        if (parts.size() <= literal)
            continue;
        if (std::equal(route.segments.cbegin(), route.segments.cbegin() + literal, parts.cbegin()))
            return route.pattern;
    }
    // Paths that hold no secret are logged as sent, cut to 200 characters.
    return path.left(200);
}

} // namespace velmio::devserver
