#include "screens/login/login_screen.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/manual_sign_in_provider.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/login/login_failure.h"
#include "services/auth/auth_service.h"
#include "services/notifications/push_service.h"
#include "services/platform/device_id.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Login]");

} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_button(new QPushButton(this))
    , m_error(new QLabel(this))
    , m_manualAddress(new QLabel(this)) {
    setObjectName(QStringLiteral("LoginScreen"));
    auto* outer = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMaximumWidth(440);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(14);

    auto* logo = new QLabel(QStringLiteral("ヴェルミオ"), card);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 800; color: #3A4649;"));
    auto* tagline = new QLabel(QStringLiteral("チームの会話を、ひとつの場所に。"), card);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setProperty("role", QStringLiteral("muted"));
    m_button->setObjectName(QStringLiteral("loginButton"));
    m_button->setProperty("role", QStringLiteral("filled"));
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->hide();
    m_manualAddress->setObjectName(QStringLiteral("manualAddress"));
    m_manualAddress->setWordWrap(true);
    m_manualAddress->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_manualAddress->hide();
    layout->addWidget(logo);
    layout->addWidget(tagline);
    layout->addWidget(m_button);
    layout->addWidget(m_error);
    layout->addWidget(m_manualAddress);

    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();

    connect(m_button, &QPushButton::clicked, this, [this] { fireAndForget(login(), log); });
    auto& manual = manualSignInAddressProvider.obtain(m_container);
    connect(&manual, &Entry::changed, this, [this] {
        if (const auto address = m_container.read(manualSignInAddressProvider))
            showManualAddress(*address);
    });
    setLoading(false);
}

QString LoginScreen::errorMessage() const {
    return m_error->isHidden() ? QString() : m_error->text();
}

void LoginScreen::setLoading(bool loading) {
    m_loading = loading;
    m_button->setEnabled(!loading);
    m_button->setText(loading ? QStringLiteral("⟳  ログイン中...")
                              : QStringLiteral("➜  ソラノプロジェクトでログイン"));
}

void LoginScreen::setError(const std::optional<QString>& message) {
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

void LoginScreen::showManualAddress(const QUrl& address) {
    m_manualAddress->setText(
        QStringLiteral("ブラウザを開けませんでした。次のアドレスをブラウザで開いてください:\n") +
        address.toString(QUrl::FullyEncoded));
    m_manualAddress->show();
}

QCoro::Task<> LoginScreen::login() {
    QPointer<LoginScreen> self(this);
    ProviderContainer& container = m_container;
    setLoading(true);
    setError(std::nullopt);
    m_manualAddress->hide();
    container.set(manualSignInAddressProvider, std::optional<QUrl>());
    std::exception_ptr failure;
    try {
        auto& auth = container.read(authServiceProvider);
        const AuthResult result =
            co_await auth.login(container.config().version, machineDeviceId());
        container.read(authStateProvider).setLoggedIn(result.user, result.tenants);
        try {
            auto& push = container.read(pushServiceProvider);
            co_await push.init();
            co_await push.registerToken();
        } catch (...) {
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        setError(loginFailureMessage(failure));
    setLoading(false);
}

} // namespace velmio
