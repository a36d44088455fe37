/*
 * Sign-in screen where the user picks a tenant. The tenant rows come from the auth state's
 * snapshot and are rebuilt whenever that state changes, with the focused row or the logout button
 * refocused. One background fetchMe after construction updates the auth state with fresh tenants.
 * Choosing a tenant stores it in the container and in token storage, then routes to "/rooms".
 * Logout shows progress while signOutToLogin runs.
 */
#include "screens/tenant_select/tenant_select_screen.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "routing/app_router.h"
#include "screens/login/sign_out_to_login.h"
#include "screens/tenant_select/tenant_tile.h"
#include "services/auth/auth_service.h"
#include "services/auth/token_storage.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/busy_bar.h"
#include "widgets/busy_guard.h"
#include "widgets/focus_when_shown.h"
#include "widgets/product_logo.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace velmio {

namespace {
constexpr LogTag log("[TenantSelect]");
}

// The two layouts start without a parent and are placed into the card and the outer layout below.
TenantSelectScreen::TenantSelectScreen(ProviderContainer& container, AppRouter* router,
                                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_router(router)
    , m_list(new QVBoxLayout)
    , m_footer(new QVBoxLayout)
    , m_logoutProgress(new BusyBar(QStringLiteral("ログアウト中"), this)) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("TenantSelectScreen"));
    auto* outer = new QVBoxLayout(this);
    auto* card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setMaximumWidth(520);
    card->setMinimumWidth(420);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(28, 28, 28, 28);
    auto* logo = new ProductLogo(40, card);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("テナント選択"), card);
    title->setObjectName(QStringLiteral("tenantSelectTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(theme.font(TextRole::Title, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("ログインするテナントを選択してください"), card);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    m_list->setSpacing(8);
    layout->addLayout(m_list);

    m_card = card;
    m_logoutProgress->setObjectName(QStringLiteral("tenantLogoutProgress"));
    m_logoutProgress->setFixedWidth(160);

    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addLayout(m_footer);
    outer->addWidget(m_logoutProgress, 0, Qt::AlignHCenter);
    outer->addStretch();

    // Every auth state change redraws the tenant rows and the logout button.
    connect(&m_container.read(authStateProvider), &AuthStateNotifier::changed, this,
            &TenantSelectScreen::rebuild);
    rebuild();
    // After the first frame: one refresh of the tenants and their unread counts.
    QTimer::singleShot(0, this, [this] { fireAndForget(refresh(), log); });
}

void TenantSelectScreen::rebuild() {
    // A refresh redraws the rows: the focused tenant keeps the focus.
    // Hiding a focused row hands the focus on to the next one: look first, then hide.
    QString focusedCode;
    QWidget* focused = QApplication::focusWidget();
    // Only a tenant row inside this screen counts; its code is used to find the matching row after
    // the redraw.
    if (auto* tile = qobject_cast<TenantTile*>(focused); tile && isAncestorOf(tile))
        focusedCode = tile->code();
    const bool logoutFocused = focused && focused == m_logoutButton;
    for (QVBoxLayout* layout : {m_list, m_footer}) {
        // Removes everything from both layouts. Widgets are deleted later because this can run
        // from one of their own signals.
        while (QLayoutItem* item = layout->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
    }
    // Tab follows the order in which widgets are made: the tenants first, in their order,
    // then sign-out, made anew after them on every redraw.
    const auto addLogout = qScopeGuard([this, logoutFocused] {
        m_logoutButton = makeLogoutButton();
        m_footer->addWidget(m_logoutButton, 0, Qt::AlignHCenter);
        if (logoutFocused)
            focusWhenShown(m_logoutButton);
    });
    const AuthSnapshot snapshot = m_container.read(authStateProvider).snapshot();
    if (snapshot.tenants.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("所属するテナントがありません"), this);
        empty->setObjectName(QStringLiteral("noTenants"));
        empty->setAlignment(Qt::AlignCenter);
        m_list->addWidget(empty);
        return;
    }
    // Every tile gets the same address suffix from the container's config.
    const QString suffix = m_container.config().tenantAddressSuffix();
    for (const auto& tenant : snapshot.tenants) {
        auto* tile = new TenantTile(tenant, suffix, this);
        connect(tile, &TenantTile::chosen, this, &TenantSelectScreen::choose);
        m_list->addWidget(tile);
        // Matching by code, not by widget, since the old tiles are already queued for deletion.
        if (tenant.code == focusedCode)
            focusWhenShown(tile);
    }
}

QPushButton* TenantSelectScreen::makeLogoutButton() {
    const AppTheme& theme = appTheme();
    auto* button = new QPushButton(QStringLiteral("ログアウト"), this);
    button->setObjectName(QStringLiteral("tenantLogoutButton"));
    button->setProperty("role", QStringLiteral("text"));
    button->setIcon(vectorIcon(VectorIcon::Logout, theme.textButton, theme.iconSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(true); // Enter signs out like Space does
    connect(button, &QPushButton::clicked, this, [this] { fireAndForget(logout(), log); });
    return button;
}

// Runs once after construction. If the screen is gone when fetchMe returns, the state is left
// untouched.
QCoro::Task<> TenantSelectScreen::refresh() {
    QPointer<TenantSelectScreen> self(this);
    ProviderContainer& container = m_container;
    try {
        const AuthResult me = co_await container.read(authServiceProvider).fetchMe();
        if (!self)
            co_return;
        container.read(authStateProvider).setLoggedIn(me.user, me.tenants);
    } catch (...) {
        // The last snapshot stays; a 401 has already signed the user out.
    }
}

void TenantSelectScreen::choose(const QString& code) {
    fireAndForget(chooseTenant(code), log);
}

QCoro::Task<> TenantSelectScreen::chooseTenant(QString code) {
    QPointer<TenantSelectScreen> self(this);
    QPointer<AppRouter> router(m_router);
    // The tenant is set in the container before storage is written, and navigation waits for the
    // write. Both the screen and the router must still exist to navigate.
    m_container.set(currentTenantCodeProvider, std::optional<QString>(code));
    co_await m_container.read(tokenStorageProvider).writeTenant(code);
    if (self && router)
        router->go(QStringLiteral("/rooms"));
}

QCoro::Task<> TenantSelectScreen::logout() {
    // The guard is given the card, the logout button and the progress bar. It lives in the
    // coroutine frame until signOutToLogin completes.
    const BusyGuard busy({m_card, m_logoutButton}, m_logoutProgress);
    co_await signOutToLogin(m_container, m_router, this);
}

} // namespace velmio
