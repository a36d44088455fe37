#pragma once

#include "config/app_config.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <memory>
#include <optional>

namespace velmio::test {

// Starts the built velmio-devserver on a free port with an in-memory database and a
// temporary data directory, reads its base URL from the first stdout line, and stops it
// again. Also drives it over HTTP for tests: plain requests and the full sign-in.
class DevServerFixture {
public:
    struct Options {
        bool seedDemo = true;       // the demo tenants, users and history
        QStringList extraArguments; // passed on as they are (--app-secret, …)
        bool realtime = false;      // also the WebSocket side, on a free port
    };

    struct Reply {
        int status = 0; // 0 when there was no answer
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        QJsonObject json() const;
        QByteArray header(const QByteArray& name) const;
    };

    DevServerFixture();
    ~DevServerFixture();
    DevServerFixture(const DevServerFixture&) = delete;
    DevServerFixture& operator=(const DevServerFixture&) = delete;

    // False (with the reason in errorText()) when the server did not come up within bounds.
    bool start(const Options& options);
    bool start() { return start(Options{}); }
    void stop();

    QUrl baseUrl() const { return baseUrl_; }
    // ws://127.0.0.1:PORT when started with --ws-port, empty otherwise.
    QUrl webSocketUrl() const { return webSocketUrl_; }
    // The program's configuration of the build, pointed at this server.
    AppConfig clientConfig() const;
    QString dataDir() const { return dataDir_.path(); }
    QString errorText() const { return error_; }
    // Everything the server wrote to stderr so far (its log lines).
    QString log();
    QProcess& process() { return *process_; }

    // One request, waited for within a bound. A QJsonObject body is sent as JSON; a
    // QByteArray body with the given content type. Redirects are not followed.
    Reply request(const QByteArray& method, const QString& path, const QString& token = {},
                  const QJsonObject& json = {});
    Reply requestRaw(const QByteArray& method, const QString& path, const QString& token,
                     const QByteArray& body, const QByteArray& contentType);

    // Plays a browser on the login form: loads "/oauth/authorize" with `authorize` as its
    // query, then posts the form's hidden fields (its form token among them) with the
    // account's email and password. Gives the answer to the post; status 0 when the form
    // did not load.
    Reply submitLoginForm(const QUrlQuery& authorize, const QString& email,
                          const QString& password);

    // The client's sign-in: authorise with PKCE, post the login form, exchange the code.
    // Returns the API token, or an empty text (with errorText()) when a step failed.
    QString signIn(const QString& email, const QString& password = QStringLiteral("velmio-demo"));

    // The id of the room of that name in `tenant` as the holder of `token` sees it, or 0.
    qint64 roomNamed(const QString& tenant, const QString& token, const QString& name);

    static QString binaryPath();
    static constexpr const char* oauthClientId = "6f1c2a9e-3b7d-4e58-9c0a-1d2e3f4a5b6c";
    static constexpr const char* redirectUri = "app.velmio.desktop://auth/callback";

private:
    std::optional<QUrl> readAddressLine(const QString& what);

    QTemporaryDir dataDir_;
    std::unique_ptr<QProcess> process_;
    QUrl baseUrl_;
    QUrl webSocketUrl_;
    QString error_;
    QString stderr_;
};

} // namespace velmio::test
