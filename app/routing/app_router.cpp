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
    moveTo(resolve(location), true);
}

std::optional<QString> AppRouter::goIfRoutable(const QString& location) {
    Resolution resolution = resolve(location);
    if (!resolution.match)
        return resolution.error;
    moveTo(std::move(resolution), true);
    return std::nullopt;
}

void AppRouter::refresh() {
    ++m_refreshCount;
    // Before the first screen, a session still loading decides nothing yet: the first screen
    // is built once, for its answer.
    if (m_current.location.isEmpty() && readSession(m_session).loading)
        return;
    moveTo(resolve(m_current.location.isEmpty() ? QStringLiteral("/") : m_current.location), false);
}

void AppRouter::back(const QString& fallback) {
    while (!m_history.isEmpty()) {
        Resolution previous = resolve(m_history.takeLast());
        // A place the session no longer opens, or the one already shown, is passed over.
        if (previous.match && previous.match->inShell() && !(previous == m_current)) {
            moveTo(std::move(previous), false);
            return;
        }
    }
    moveTo(resolve(fallback), false);
}

void AppRouter::moveTo(Resolution next, bool remember) {
    const bool leaving = !(next == m_current);
    if (remember && leaving && m_current.match && m_current.match->inShell()) {
        m_history.append(m_current.location);
        if (m_history.size() > historyLength)
            m_history.removeFirst();
    }
    // The trail is of the shell's screens; sign-in and the tenant choice end it.
    if (!(next.match ? next.match->inShell() : next.errorInShell))
        m_history.clear();
    apply(std::move(next));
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
