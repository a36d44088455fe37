/*
 * Builds the narrow shell's top bar: a back button, the product logo, a title, a tenant-switch
 * icon button carrying an unread badge, and an account button whose menu shows the user's name and
 * email as disabled entries above a logout action. The buttons only emit signals (backRequested,
 * switchTenantRequested, logoutRequested). Everything shown comes in through setState, which the
 * constructor calls once with a default State, so the bar starts with back hidden, the fallback
 * title and no badge. The badge is re-anchored at the switch's top right after each state change
 * and resize.
 */
#include "shell/narrow_top_bar.h"

#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "widgets/icon_button.h"
#include "widgets/product_logo.h"
#include "widgets/unread_badge.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

namespace velmio {

namespace {
constexpr int barHeight = 56;
constexpr int logoSize = 28;
} // namespace

NarrowTopBar::NarrowTopBar(QWidget* parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(new QLabel(this))
    , m_switch(new IconButton(VectorIcon::Switch, appTheme().sidebar.strongText,
                              QStringLiteral("テナント切替"), this))
    , m_badge(new UnreadBadge(0, m_switch))
    , m_account(new QToolButton(this)) {
    const AppTheme& theme = appTheme();
    setObjectName(QStringLiteral("narrowTopBar"));
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, appTheme().topBar);
        p.setColor(QPalette::WindowText, appTheme().sidebar.strongText);
        p.setColor(QPalette::ButtonText, appTheme().sidebar.strongText);
        setPalette(p);
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(8);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setArrowType(Qt::LeftArrow);
    m_back->setAutoRaise(true);
    m_back->setToolTip(QStringLiteral("戻る"));
    m_back->setAccessibleName(QStringLiteral("戻る"));
    // The platform's Back key clicks the same button, so it also ends in backRequested.
    m_back->setShortcut(QKeySequence::Back);
    connect(m_back, &QToolButton::clicked, this, &NarrowTopBar::backRequested);
    layout->addWidget(m_back);

    auto* logo = new ProductLogo(logoSize, this);
    logo->setObjectName(QStringLiteral("topBarLogo"));
    layout->addWidget(logo);
    m_title->setObjectName(QStringLiteral("shellTitle"));
    m_title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(m_title, 1);

    m_switch->setObjectName(QStringLiteral("tenantSwitch"));
    m_badge->setObjectName(QStringLiteral("tenantSwitchBadge"));
    connect(m_switch, &QToolButton::clicked, this, &NarrowTopBar::switchTenantRequested);
    layout->addWidget(m_switch);

    m_account->setObjectName(QStringLiteral("accountMenu"));
    m_account->setText(QStringLiteral("☰"));
    m_account->setAutoRaise(true);
    m_account->setToolTip(QStringLiteral("アカウント"));
    m_account->setAccessibleName(QStringLiteral("アカウント"));
    m_account->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_account);
    // The name and email entries start empty and are kept as members so setState can fill in their
    // text. They are disabled, so they show information rather than offer a choice.
    m_userName = menu->addAction(QString());
    QFont bold = m_userName->font();
    bold.setBold(true);
    m_userName->setFont(bold);
    m_userName->setEnabled(false);
    m_userEmail = menu->addAction(QString());
    m_userEmail->setEnabled(false);
    menu->addSeparator();
    QAction* logout = menu->addAction(QStringLiteral("ログアウト"));
    logout->setObjectName(QStringLiteral("logout"));
    logout->setData(QStringLiteral("logout"));
    connect(logout, &QAction::triggered, this, &NarrowTopBar::logoutRequested);
    m_account->setMenu(menu);
    layout->addWidget(m_account);
    // A default State hides back, leaves the title empty (the fallback name appears) and has 0
    // unread, so the badge starts hidden.
    setState({});
}

QString NarrowTopBar::title() const {
    return m_title->text();
}

void NarrowTopBar::setState(const State& state) {
    m_back->setVisible(state.showBack);
    m_title->setText(state.title.isEmpty() ? QStringLiteral("ヴェルミオ") : state.title);
    m_badge->setCount(state.otherTenantsUnread);
    // Below 1 the badge is hidden and the switch's spoken description cleared, matching the tab
    // bar's rule.
    m_badge->setVisible(state.otherTenantsUnread >= 1);
    m_switch->setAccessibleDescription(state.otherTenantsUnread >= 1
                                           ? UnreadBadge::spokenText(state.otherTenantsUnread)
                                           : QString());
    m_userName->setText(state.userName);
    m_userEmail->setText(state.userEmail);
    // The count can change the badge's width, so it is placed again.
    placeBadge();
}

void NarrowTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadge();
}

void NarrowTopBar::placeBadge() {
    m_badge->adjustSize();
    // This right-aligns the badge inside the switch: a 32 px switch with a 14 px badge gives x 18.
    // max keeps a badge wider than the switch at x 0 instead of a negative x.
    m_badge->move(std::max(0, m_switch->width() - m_badge->width()), 0);
}

} // namespace velmio
