#include "routing/app_router.h"

namespace velmio {

namespace {

SessionView readSession(const AppRouter::SessionReader& reader) {
    return reader ? reader() : SessionView{};
}

// The session may use the home shell: signed in with a tenant chosen.
bool shellAllowed(const SessionView& session) {
    return !session.loading && session.signedIn && session.hasTenants && session.tenantChosen;
}

} // namespace

AppRouter::AppRouter(SessionReader session, QObject* parent)
    : QObject(parent)
    , m_session(std::move(session)) {}

void AppRouter::go(const QString& location) {
    apply(resolve(location));
}

std::optional<QString> AppRouter::goIfRoutable(const QString& location) {
    Resolution resolution = resolve(location);
    if (!resolution.match)
        return resolution.error;
    apply(std::move(resolution));
    return std::nullopt;
}

void AppRouter::refresh() {
    ++m_refreshCount;
    apply(resolve(m_current.location.isEmpty() ? QStringLiteral("/") : m_current.location));
}

QString AppRouter::homeLocation() const {
    // "/" is redirected to wherever the session belongs; inside the shell home is the rooms.
    return shellAllowed(readSession(m_session)) ? QStringLiteral("/rooms") : QStringLiteral("/");
}

AppRouter::Resolution AppRouter::resolve(const QString& requested) const {
    const QString start = requested.isEmpty() ? QStringLiteral("/") : requested;
    Resolution result;
    result.location = start;
    const SessionView session = readSession(m_session);
    for (int redirects = 0;; ++redirects) {
        const auto next = redirectFor(Location::parse(result.location).path, session);
        if (!next)
            break;
        if (redirects == maxRedirects) {
            // Stays at the place asked for, so a refresh resolves the same loop again.
            result.location = start;
            result.error = QStringLiteral("リダイレクトが多すぎます: ") + start;
            break;
        }
        result.location = *next;
    }
    if (result.error.isEmpty()) {
        result.match = matchRoute(Location::parse(result.location));
        if (!result.match)
            result.error = QStringLiteral("ページが見つかりません: ") + result.location;
    }
    result.errorInShell = !result.match && shellAllowed(session);
    return result;
}

void AppRouter::apply(Resolution resolution) {
    // Re-resolving the same place (a refresh on an unchanged session) rebuilds nothing.
    if (resolution == m_current)
        return;
    m_current = std::move(resolution);
    Q_EMIT changed();
}

} // namespace velmio
