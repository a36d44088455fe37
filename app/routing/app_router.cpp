#include "routing/app_router.h"

namespace velmio {

AppRouter::AppRouter(SessionReader session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session)) {}

void AppRouter::go(const QString& location) {
    resolve(location);
}

void AppRouter::refresh() {
    ++m_refreshCount;
    resolve(m_location.isEmpty() ? QStringLiteral("/") : m_location);
}

void AppRouter::resolve(const QString& requested) {
    QString target = requested.isEmpty() ? QStringLiteral("/") : requested;
    const SessionView session = m_session ? m_session() : SessionView{};
    QString error;
    for (int redirects = 0;; ++redirects) {
        const auto next = redirectFor(Location::parse(target).path, session);
        if (!next)
            break;
        if (redirects == maxRedirects) {
            error = QStringLiteral("リダイレクトが多すぎます: ") + requested;
            break;
        }
        target = *next;
    }
    std::optional<RouteMatch> match;
    if (error.isEmpty()) {
        match = matchRoute(Location::parse(target));
        if (!match)
            error = QStringLiteral("ページが見つかりません: ") + target;
    }
    if (target == m_location && match == m_match && error == m_error)
        return;
    m_location = target;
    m_match = match;
    m_error = error;
    Q_EMIT changed();
}

} // namespace velmio
