#include "signed_in_session.h"

#include "container/provider_container.h"
#include "headless_sign_in.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "services/auth/auth_result.h"
#include "services/auth/auth_service.h"
#include "wait.h"

#include <QJsonArray>

namespace velmio::test {

SignedInSession::SignedInSession() = default;

SignedInSession::~SignedInSession() {
    m_container.reset();
    m_server.stop();
    m_bus.reset();
}

bool SignedInSession::start() {
    m_bus = std::make_unique<KeyringFixture>(KeyringFixture::Mode::EmptyBus);
    if (!m_bus->start()) {
        m_error = m_bus->error();
        return false;
    }
    if (!m_server.start()) {
        m_error = m_server.errorText();
        return false;
    }
    m_container = std::make_unique<ProviderContainer>(m_server.clientConfig());
    HeadlessSignIn::install(*m_container, QStringLiteral("alice@velmio.test"), m_sockets.path());
    auto& session = m_container->read(authStateProvider);
    if (!waitUntil([&] { return !session.state().isLoading(); }, std::chrono::seconds(15))) {
        m_error = QStringLiteral("session did not settle");
        return false;
    }
    try {
        auto& auth = m_container->read(authServiceProvider);
        const AuthResult me = await(auth.login(QStringLiteral("1.0.0"), "device"), 20s);
        session.setLoggedIn(me.user, me.tenants, me.appVersions);
    } catch (const std::exception& e) {
        m_error = QString::fromUtf8(e.what());
        return false;
    }
    m_container->set(currentTenantCodeProvider, std::optional<QString>(m_tenant));
    return true;
}

QString SignedInSession::path(const QString& rest) const {
    return QStringLiteral("/api/mobile/%1%2").arg(m_tenant, rest);
}

QString SignedInSession::tokenOf(const QString& email) {
    return m_server.signIn(email);
}

qint64 SignedInSession::createRoom(const QString& token, const QString& name) {
    return m_server
        .request(
            "POST", path(QStringLiteral("/rooms")), token,
            {{QStringLiteral("name"), name}, {QStringLiteral("member_user_ids"), QJsonArray{}}})
        .json()[QStringLiteral("room")][QStringLiteral("id")]
        .toInteger();
}

qint64 SignedInSession::roomNamed(const QString& name) {
    const QString token = tokenOf(QStringLiteral("alice@velmio.test"));
    const QJsonArray rooms = m_server.request("GET", path(QStringLiteral("/rooms")), token)
                                 .json()
                                 .value(QStringLiteral("rooms"))
                                 .toArray();
    for (const auto& room : rooms) {
        if (room[QStringLiteral("name")].toString() == name)
            return room[QStringLiteral("id")].toInteger();
    }
    return 0;
}

int SignedInSession::requests(const QString& what) {
    return int(m_server.log().count(what));
}

} // namespace velmio::test
