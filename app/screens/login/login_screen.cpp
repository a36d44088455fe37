/*
 * Builds the sign-in card and runs one sign-in attempt at a time through the auth service. The
 * screen shows progress, a cancel button, an error line and, when the container publishes a manual
 * sign-in address during an attempt, the panel that shows it. login() raises m_attempt, switches
 * to the loading state and awaits the auth service. cancel() raises the same counter, so the
 * pending attempt's outcome is dropped when it arrives. setLoading is the one place that switches
 * the button, waiting text and cancel button together and moves focus between the two buttons.
 */
#include "screens/login/login_screen.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/manual_sign_in_provider.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/login/login_failure.h"
#include "screens/login/manual_address_panel.h"
#include "services/auth/auth_service.h"
#include "services/notifications/push_service.h"
#include "services/platform/device_id.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/product_logo.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Login]");

// Used by setLoading for both the button's text and its accessible name, so the two always match.
const QString loginLabel = QStringLiteral("ソラノプロジェクトでログイン");
const QString loadingLabel = QStringLiteral("ログイン中...");

constexpr int logoHeight = 56;

// The application's button styles draw no focus of their own; the keyboard user must
// still see which button Enter or Space would press.
QString focusStyle(const AppTheme& theme) {
    // The selectors match the "role" property set on each button: filled buttons take the accent
    // colour on focus, and text and outlined buttons take the navigation indicator colour.
    return QStringLiteral("QPushButton[role=\"filled\"]:focus { background: %1; }"
                          "QPushButton[role=\"text\"]:focus,"
                          "QPushButton[role=\"outlined\"]:focus { background: %2; }")
        .arg(theme.accent.name(), theme.navigationIndicator.name());
}

} // namespace

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_button(new QPushButton(this))
    , m_cancel(new QPushButton(QStringLiteral("キャンセル"), this))
    , m_waiting(new QLabel(QStringLiteral("ブラウザでサインインを続けてください。"), this))
    , m_error(new QLabel(this))
    , m_manualAddress(new ManualAddressPanel(this)) {
    setObjectName(QStringLiteral("LoginScreen"));
    // Set on the screen itself, so the style sheet cascades to every button in the card, including
    // the manual address panel's copy button.
    setStyleSheet(focusStyle(appTheme()));
    auto* outer = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMaximumWidth(440);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(14);

    auto* logo = new ProductLogo(logoHeight, card);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    auto* tagline = new QLabel(QStringLiteral("チームの会話を、ひとつの場所に。"), card);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setProperty("role", QStringLiteral("muted"));

    m_button->setObjectName(QStringLiteral("loginButton"));
    m_button->setProperty("role", QStringLiteral("filled"));
    m_button->setFocusPolicy(Qt::StrongFocus);
    m_cancel->setObjectName(QStringLiteral("cancelLoginButton"));
    m_cancel->setProperty("role", QStringLiteral("text"));
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    m_cancel->setAccessibleName(m_cancel->text());
    m_cancel->setAccessibleDescription(QStringLiteral("ブラウザでのサインインを取りやめます"));
    m_waiting->setObjectName(QStringLiteral("loginWaiting"));
    m_waiting->setProperty("role", QStringLiteral("muted"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setWordWrap(true);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until setError receives a message; errorMessage reports an empty string while it
    // stays hidden.
    m_error->hide();
    m_manualAddress->hide();

    layout->addWidget(logo);
    layout->addWidget(tagline);
    layout->addWidget(m_button);
    layout->addWidget(m_waiting);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    layout->addWidget(m_error);
    layout->addWidget(m_manualAddress);
    // Tab goes from the login button to the cancel button, matching the order in which they appear
    // in the layout.
    setTabOrder(m_button, m_cancel);

    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();

    // login() is a coroutine; the click handler does not wait for it and hands it to fireAndForget
    // with the "[Login]" tag.
    connect(m_button, &QPushButton::clicked, this, [this] { fireAndForget(login(), log); });
    connect(m_cancel, &QPushButton::clicked, this, &LoginScreen::cancel);
    // The address is shown only while an attempt is loading, so a value that arrives after a
    // cancel or after the attempt ends leaves the panel hidden.
    auto& manual = manualSignInAddressProvider.obtain(m_container);
    connect(&manual, &Entry::changed, this, [this] {
        if (const auto address = m_container.read(manualSignInAddressProvider);
            address && m_loading)
            showManualAddress(*address);
    });
    // Sets the idle icon, label and visibility. Focus is on neither button yet, so no focus moves
    // here.
    setLoading(false);
}

QString LoginScreen::errorMessage() const {
    // The label keeps its last text after being hidden, so visibility, not the text, decides what
    // is reported.
    return m_error->isHidden() ? QString() : m_error->text();
}

void LoginScreen::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    // Only an enabled push button inside this screen is clicked, for example the manual panel's
    // copy button. Any other key or target falls through to the default handling.
    if (enter && button && button->isEnabled() && isAncestorOf(button)) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginScreen::setLoading(bool loading) {
    // Captured before anything changes, because disabling m_button below takes its focus away.
    const bool focusWasOnButtons = m_button->hasFocus() || m_cancel->hasFocus();
    m_loading = loading;
    // Drawn icons, not arrow characters: the interface font has no such glyphs, and looking
    // for a font that has them cost the first paint a font search and another font file.
    const AppTheme& theme = appTheme();
    m_button->setIcon(vectorIcon(loading ? VectorIcon::ProgressRing : VectorIcon::Login,
                                 theme.onPrimary, theme.iconSize));
    m_button->setText(loading ? loadingLabel : loginLabel);
    m_button->setAccessibleName(loading ? loadingLabel : loginLabel);
    m_waiting->setVisible(loading);
    m_cancel->setVisible(loading);
    // Show the cancel button before the login button gives up its focus, so the
    // keyboard stays on the screen's one live action.
    m_button->setEnabled(!loading);
    // Focus moves only if it was already on one of the two buttons, so a user working elsewhere on
    // the screen is not pulled away. Loading moves it to cancel; idle moves it to the login
    // button.
    if (focusWasOnButtons)
        (loading ? m_cancel : m_button)->setFocus(Qt::OtherFocusReason);
}

void LoginScreen::setError(const std::optional<QString>& message) {
    // std::nullopt clears the text and hides the label; an empty QString instead shows an empty,
    // visible label.
    m_error->setText(message.value_or(QString()));
    m_error->setAccessibleName(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

void LoginScreen::showManualAddress(const QUrl& address) {
    m_manualAddress->setAddress(address);
    m_manualAddress->show();
}

void LoginScreen::hideManualAddress() {
    m_manualAddress->hide();
    // Clears the provider as well, so a later changed signal finds no address and the panel stays
    // hidden.
    m_container.set(manualSignInAddressProvider, std::optional<QUrl>());
}

void LoginScreen::cancel() {
    // Outside an attempt there is nothing to cancel.
    if (!m_loading)
        return;
    // The outcome of the cancelled attempt no longer concerns this screen.
    ++m_attempt;
    // Cancelling makes login()'s check against m_attempt fail when the abandoned attempt returns,
    // so its result is not shown.
    m_container.read(authServiceProvider).cancelLogin();
    hideManualAddress();
    setError(std::nullopt);
    setLoading(false);
}

QCoro::Task<> LoginScreen::login() {
    // The screen can be destroyed while the coroutine is suspended. self detects that, and the
    // container is held in a local so the later steps do not reach through this.
    QPointer<LoginScreen> self(this);
    ProviderContainer& container = m_container;
    // For example, a click makes attempt 1 and a cancel raises m_attempt to 2. When attempt 1
    // returns, 2 != 1, so nothing on the screen changes.
    const quint64 attempt = ++m_attempt;
    setLoading(true);
    setError(std::nullopt);
    // Drops the error and address left by an earlier attempt before a new browser sign-in starts.
    hideManualAddress();
    std::exception_ptr failure;
    try {
        auto& auth = container.read(authServiceProvider);
        const AuthResult result =
            co_await auth.login(container.config().version, machineDeviceId());
        // The session is stored before push setup, so a push failure cannot undo the sign-in.
        container.read(authStateProvider).setLoggedIn(result.user, result.tenants);
        // Push errors are swallowed here, so they never reach the outer catch or the error line.
        try {
            auto& push = container.read(pushServiceProvider);
            co_await push.init();
            co_await push.registerToken();
        } catch (...) {
        }
    } catch (...) {
        // The failure is kept and shown only after the self and attempt check below.
        failure = std::current_exception();
    }
    if (!self || m_attempt != attempt)
        co_return;
    // loginFailureMessage returns none for an abandoned browser sign-in; the error line then stays
    // hidden.
    if (failure)
        setError(loginFailureMessage(failure));
    // On success the screen only returns to idle and does not navigate.
    hideManualAddress();
    setLoading(false);
}

} // namespace velmio
