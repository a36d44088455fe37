// A whole session with every log line kept (the program's own sinks, Qt's messages and the
// local server's log): sign-in, requests, a room opened live with its channel authorised, and
// sign-out. No line may carry the token, the authorisation code, the PKCE verifier or the
// password.
#include "container/provider_container.h"
#include "devserver_fixture.h"
#include "headless_sign_in.h"
#include "keyring_fixture.h"
#include "log_capture.h"
#include "providers/auth_state_notifier.h"
#include "providers/realtime_providers.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/chat/chat_room_model.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "wait.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

constexpr auto bound = 20s;
const QString password = QStringLiteral("velmio-demo");

QStringList qtMessages;
QtMessageHandler previousHandler = nullptr;

void keepQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    qtMessages.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// Every run of characters that could be an encoded secret, whole or percent-encoded.
QStringList secretShapedRuns(const QString& line) {
    static const QRegularExpression run(QStringLiteral("[A-Za-z0-9_\\-.~%|]{16,}"));
    QStringList runs;
    for (auto it = run.globalMatch(line); it.hasNext();) {
        const QString text = it.next().captured();
        runs << text << QUrl::fromPercentEncoding(text.toUtf8());
    }
    return runs;
}

QString challengeOf(const QString& verifier) {
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

class TestLogSecrets : public QObject {
    Q_OBJECT

    test::KeyringFixture m_keyring{test::KeyringFixture::Mode::SecretService};
    test::DevServerFixture m_server;
    QTemporaryDir m_sockets;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.error()));
        test::DevServerFixture::Options options;
        options.realtime = true;
        QVERIFY2(m_server.start(options), qPrintable(m_server.errorText()));
        previousHandler = qInstallMessageHandler(keepQtMessage);
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    void noSecretInAnyLogLine() {
        test::LogCapture capture;
        QString token;
        QUrl authorize;
        QUrl callback;
        {
            ProviderContainer container(m_server.clientConfig());
            auto* browser = test::HeadlessSignIn::install(
                container, QStringLiteral("alice@velmio.test"), m_sockets.path());
            container.read(authServiceProvider).setLimits({20s, 3s});
            auto& session = container.read(authStateProvider);
            QVERIFY(test::waitUntil([&] { return !session.state().isLoading(); }, bound));

            const AuthResult me = test::await(
                container.read(authServiceProvider).login(QStringLiteral("1.0.0"), "device"),
                bound);
            session.setLoggedIn(me.user, me.tenants);
            container.set(currentTenantCodeProvider,
                          std::optional<QString>(QStringLiteral("velmio")));
            token = test::await(container.read(tokenStorageProvider).readToken()).value_or("");
            QVERIFY(!token.isEmpty());
            QVERIFY(!browser->opened().isEmpty() && !browser->redirects().isEmpty());
            authorize = browser->opened().first();
            callback = browser->redirects().first();

            // Requests, and a room followed live: its channel is authorised with the token.
            auto rooms = container.watch(roomsProvider);
            QVERIFY(test::waitUntil([&] { return rooms.value().hasValue(); }, bound));
            QVERIFY(!rooms.value().value()->isEmpty());
            ChatRoomModel room(container, rooms.value().value()->first().id);
            room.open();
            QVERIFY(test::waitUntil([&] { return room.isLive(); }, bound));
            // Subscribed means authorised: the server signed the channel for this socket.
            QVERIFY(test::waitUntil(
                [&] {
                    return capture.contains(QStringLiteral("subscribed: private-room.")) &&
                           capture.contains(QStringLiteral("subscribed: presence-online"));
                },
                bound));

            test::await(session.logout(), bound);
            QVERIFY(!session.snapshot().isSignedIn());
        }

        const QString code = QUrlQuery(callback).queryItemValue(QStringLiteral("code"));
        const QString challenge =
            QUrlQuery(authorize).queryItemValue(QStringLiteral("code_challenge"));
        QVERIFY(!code.isEmpty());
        QVERIFY(!challenge.isEmpty());

        QStringList lines = capture.lines() + qtMessages;
        QVERIFY(lines.size() > 5); // the session did log
        lines += m_server.log().split(QLatin1Char('\n'));
        for (const QString& line : std::as_const(lines)) {
            for (const QString& secret : {token, code, password})
                QVERIFY2(!line.contains(secret), qPrintable(line.left(200)));
            QVERIFY2(!line.contains(QStringLiteral("code_verifier")), qPrintable(line.left(200)));
            // The verifier is never written anywhere the test could read it: any run that
            // hashes to the challenge would be it.
            for (const QString& run : secretShapedRuns(line))
                QVERIFY2(challengeOf(run) != challenge, qPrintable(line.left(200)));
        }
    }
};

QTEST_MAIN(TestLogSecrets)
#include "test_log_secrets.moc"
