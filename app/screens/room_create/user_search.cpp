/*
 * Runs the tenant user search for a field. Each change stores the text and restarts a single-shot
 * timer, and when the timer fires the stored text is searched; searchNow skips the wait. Each
 * search is a detached coroutine whose results go out through resultsArrived.
 */
#include "screens/room_create/user_search.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "services/api/mobile_api_service.h"

#include <QPointer>

namespace velmio {

namespace {
constexpr LogTag log("[UserSearch]");
}

UserSearch::UserSearch(ProviderContainer& container, bool includeSelf, QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_includeSelf(includeSelf) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(debounce);
    // The text is read when the timer fires, so only the last text typed before the pause is
    // searched.
    connect(&m_timer, &QTimer::timeout, this, [this] { searchNow(m_text); });
}

void UserSearch::searchNow(const QString& query) {
    fireAndForget(run(query), log);
}

void UserSearch::textChanged(const QString& text) {
    m_text = text;
    m_timer.start();
}

QCoro::Task<> UserSearch::run(QString query) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!tenant)
        co_return;
    // The await below can outlast this object, so the signal is sent only if self still points to
    // it.
    QPointer<UserSearch> self(this);
    QList<TenantUser> users;
    try {
        users = co_await m_container.read(mobileApiProvider)
                    .searchTenantUsers(*tenant, query, std::nullopt, m_includeSelf);
    } catch (...) {
        co_return; // the previous results stay
    }
    // A user whose id could not be read cannot be invited or written to.
    users.removeIf([](const TenantUser& user) { return user.id <= 0; });
    if (self)
        Q_EMIT resultsArrived(users);
}

} // namespace velmio
