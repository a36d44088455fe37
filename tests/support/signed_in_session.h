#pragma once

#include "devserver_fixture.h"
#include "keyring_fixture.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace velmio {
class ProviderContainer;
}

namespace velmio::test {

// The program's services signed in as alice against a private local server (demo data) and a
// private session bus, with the tenant "velmio" chosen: what a screen test needs to show real
// server data. The server can also be driven directly, as any user.
class SignedInSession {
public:
    struct Options {
        // The server's realtime on, and the live data on the fast test timings.
        bool realtime = false;
        // More arguments for the server (such as "--fault-control").
        QStringList serverArguments;
        // More overrides of the program's entries, made before any of them is used.
        std::function<void(ProviderContainer&)> overrides;
    };

    SignedInSession();
    explicit SignedInSession(Options options);
    ~SignedInSession();

    // False (with the reason in errorText()) when a part did not come up.
    bool start();
    // Ends the program's services, then the server and the bus (also done on destruction).
    void stop();
    QString errorText() const { return m_error; }

    ProviderContainer& container() { return *m_container; }
    DevServerFixture& server() { return m_server; }
    const QString& tenant() const { return m_tenant; }
    qint64 selfId() const { return m_selfId; }
    // "/api/mobile/velmio" + rest.
    QString path(const QString& rest) const;
    // A token of another demo user, for changes made behind the program's back.
    QString tokenOf(const QString& email);
    // Creates a group room of that name with no other member as the holder of `token`;
    // its id, or 0.
    qint64 createRoom(const QString& token, const QString& name);
    // The id of alice's room of that name, or 0.
    qint64 roomNamed(const QString& name);
    // The id of the holder of `token`, or 0.
    qint64 userIdOf(const QString& token);
    // Whether the live connection holds the room's channel within the bound (realtime only).
    bool waitUntilLive(qint64 roomId, std::chrono::milliseconds bound);
    // How many of the server's log lines contain `what` (a request line such as "GET /api/…").
    int requests(const QString& what);

private:
    Options m_options;
    std::unique_ptr<KeyringFixture> m_bus;
    DevServerFixture m_server;
    QTemporaryDir m_sockets;
    std::unique_ptr<ProviderContainer> m_container;
    QString m_tenant = QStringLiteral("velmio");
    QString m_error;
    qint64 m_selfId = 0;
};

} // namespace velmio::test
