// What the login screen says about each kind of failed sign-in.
#include "log_capture.h"
#include "screens/login/login_failure.h"
#include "services/api/api_error.h"
#include "services/auth/auth_error.h"

#include <QTest>

#include <stdexcept>

using namespace velmio;

// Registers std::exception_ptr with Qt's metatype system so the data table can use it as a column
// type and QFETCH can read it back.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Wraps an ApiError in the exception_ptr form that loginFailureMessage takes. The error text is
// always "failed", so these rows differ only by kind and status.
std::exception_ptr http(ApiError::Kind kind, std::optional<int> status) {
    return std::make_exception_ptr(ApiError(kind, QStringLiteral("failed"), status));
}

// Builds a Platform-kind AuthError from a code and a message. The rows below vary only these two
// values.
std::exception_ptr platform(const QString& code, const QString& message) {
    return std::make_exception_ptr(AuthError(AuthError::Kind::Platform, code, message));
}

} // namespace

class TestLoginFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messages_data() {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("message"); // empty: nothing shown
        QTest::newRow("user closed the browser")
            << std::make_exception_ptr(AuthError(AuthError::Kind::UserCancelled,
                                                 QStringLiteral("CANCELED"), QStringLiteral("x")))
            << "";
        // Both rows expect nothing to be shown. A platform code of "authorize_failed" is silent,
        // and so is a message that mentions cancelling, whatever its code, just as for the
        // user-cancelled kind above.
        QTest::newRow("authorize failed") << platform("authorize_failed", "boom") << "";
        QTest::newRow("message mentions cancel") << platform("other", "User Cancelled") << "";
        QTest::newRow("platform error")
            << platform("access_denied", "拒否されました") << "拒否されました";
        // When the platform gives no message, a fixed fallback text is expected instead.
        QTest::newRow("platform error without message")
            << platform("access_denied", "") << "ログインに失敗しました";
        // Status 422, 429 and 500 each expect a different text, and only the 500 text repeats the
        // status number.
        QTest::newRow("422") << http(ApiError::Kind::BadResponse, 422)
                             << "認証に失敗しました。 少し時間をおいてから再度お試しください。";
        QTest::newRow("429") << http(ApiError::Kind::BadResponse, 429)
                             << "試行回数が多すぎます。 数分後に再度お試しください。";
        QTest::newRow("500") << http(ApiError::Kind::BadResponse, 500)
                             << "ログインに失敗しました (HTTP 500)";
        QTest::newRow("network down")
            << http(ApiError::Kind::ConnectionError, std::nullopt)
            << "サーバーに接続できません。 ネットワークを確認してください。";
        QTest::newRow("connect timeout")
            << http(ApiError::Kind::ConnectionTimeout, std::nullopt)
            << "サーバーに接続できません。 ネットワークを確認してください。";
        // A receive timeout is not grouped with the two connection failures above. Its status is
        // absent, so the expected text ends in "(HTTP null)".
        QTest::newRow("receive timeout") << http(ApiError::Kind::ReceiveTimeout, std::nullopt)
                                         << "ログインに失敗しました (HTTP null)";
        QTest::newRow("redirect without code")
            << std::make_exception_ptr(AuthError::missingParameters())
            << "ログインに失敗しました: 認証に必要なパラメータが取得できませんでした";
        // An exception of any other type shows its what() text after a generic prefix. The next
        // row shows that a text mentioning cancelling is silent here too.
        QTest::newRow("other error") << std::make_exception_ptr(std::runtime_error("disk full"))
                                     << "ログインに失敗しました: disk full";
        QTest::newRow("other error mentioning cancel")
            << std::make_exception_ptr(std::runtime_error("operation canceled")) << "";
    }

    // Checking has_value as well as the text tells an empty optional apart from an optional that
    // holds an empty string. Without it, both would compare equal to an empty message.
    void messages() {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, message);
        test::LogCapture capture;
        const auto shown = loginFailureMessage(failure);
        QCOMPARE(shown.value_or(QString()), message);
        QCOMPARE(shown.has_value(), !message.isEmpty());
    }

    // A single failure must produce exactly one log line that carries the "[Login] " tag. The 429
    // failure serves as the example.
    void logsWithTheLoginTag() {
        test::LogCapture capture;
        loginFailureMessage(http(ApiError::Kind::BadResponse, 429));
        QCOMPARE(capture.count(QStringLiteral("[Login] ")), 1);
    }
};

QTEST_GUILESS_MAIN(TestLoginFailure)
#include "test_login_failure.moc"
