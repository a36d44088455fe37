#pragma once

#include "devserver_fixture.h"
#include "keyring_fixture.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace velmio {
class ProviderContainer;
}

namespace velmio::test {

// The program's services signed in as alice against a private local server (demo data, no
// realtime) and a private session bus, with the tenant "velmio" chosen: what a screen test
// needs to show real server data. The server can also be driven directly, as any user.
class SignedInSession {
public:
    SignedInSession();
    ~SignedInSession();

    // False (with the reason in errorText()) when a part did not come up.
    bool start();
    QString errorText() const { return m_error; }

    ProviderContainer& container() { return *m_container; }
    DevServerFixture& server() { return m_server; }
    const QString& tenant() const { return m_tenant; }
    // "/api/mobile/velmio" + rest.
    QString path(const QString& rest) const;
    // A token of another demo user, for changes made behind the program's back.
    QString tokenOf(const QString& email);
    // Creates a group room of that name with no other member as the holder of `token`;
    // its id, or 0.
    qint64 createRoom(const QString& token, const QString& name);
    // The id of alice's room of that name, or 0.
    qint64 roomNamed(const QString& name);
    // How many of the server's log lines contain `what` (a request line such as "GET /api/…").
    int requests(const QString& what);

private:
    std::unique_ptr<KeyringFixture> m_bus;
    DevServerFixture m_server;
    QTemporaryDir m_sockets;
    std::unique_ptr<ProviderContainer> m_container;
    QString m_tenant = QStringLiteral("velmio");
    QString m_error;
};

} // namespace velmio::test
