/*
 * Shows the tenant's notification switches, the do-not-disturb tile, the desktop section and a
 * version footer. A stacked body switches between a progress page, an error page and the scrolling
 * content, chosen by the watched settings entry. Clicking a switch runs toggle. It keeps the new
 * values in m_local, disables every switch while the request runs, then stores the server's answer
 * there and invalidates the provider. Once m_local is set, refresh draws from it rather than from
 * the watched entry, so a later reload or error no longer replaces the switches.
 */
#include "screens/notification_settings/notification_settings_screen.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/tenant_data_providers.h"
#include "screens/notification_settings/desktop_settings_section.h"
#include "screens/notification_settings/dnd_tile.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velmio {

namespace {

// Tag handed to fireAndForget with each save started from a switch.
constexpr LogTag log("[Settings]");

// One switch: `key` is the setting's name, looked up through isOn and sent with the save; title
// and subtitle are shown and spoken.
struct SwitchText {
    const char* key;
    QString title;
    QString subtitle;
};

// Built once; its order is the order of the switches on screen.
const QList<SwitchText>& switchTexts() {
    static const QList<SwitchText> list{
        {"mobile_push_all", QStringLiteral("すべての新着メッセージを通知 (モバイルのみ)"),
         QStringLiteral("ON にすると ミュート していない 全ルーム の メッセージ を スマホ プッシュ "
                        "で 受け取ります。 メール / Mac / Web の 通知は 下の 設定 に 従います。")},
        {"mention_email", QStringLiteral("メンション (メール)"),
         QStringLiteral("@メンションされた時にメールを受け取る")},
        {"mention_push", QStringLiteral("メンション (プッシュ)"),
         QStringLiteral("@メンションされた時に端末通知を受け取る")},
        {"dm_email", QStringLiteral("DM (メール)"),
         QStringLiteral("DM が来た時にメールを受け取る")},
        {"dm_push", QStringLiteral("DM (プッシュ)"),
         QStringLiteral("DM が来た時に端末通知を受け取る")},
        {"sound", QStringLiteral("通知音"), QStringLiteral("受信時にサウンドを鳴らす")},
        {"desktop", QStringLiteral("デスクトップ通知"),
         QStringLiteral("PC ブラウザでも通知を出す")},
    };
    return list;
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

NotificationSettingsScreen::NotificationSettingsScreen(ProviderContainer& container,
                                                       QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_settings(container.watch(notificationSettingsProvider)) {
    setObjectName(QStringLiteral("NotificationSettingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The pages are added in a fixed order (loading 0, error 1, content 2), and refresh and
    // isLoadingShown select them by these indexes.
    m_body = new QStackedWidget(this);
    m_loading = new QProgressBar(m_body);
    // A range of 0 to 0 turns the bar into an indeterminate busy indicator.
    m_loading->setRange(0, 0);
    m_loading->setTextVisible(false);
    m_loading->setMaximumWidth(160);
    m_loading->setAccessibleName(QStringLiteral("読み込み中"));
    auto* loadingPage = new QWidget(m_body);
    (new QVBoxLayout(loadingPage))->addWidget(m_loading, 0, Qt::AlignCenter);
    m_body->addWidget(loadingPage);
    m_error = new QLabel(m_body);
    m_error->setObjectName(QStringLiteral("settingsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_body->addWidget(m_error);
    auto* scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildContent());
    m_body->addWidget(scroll);
    layout->addWidget(m_body);
    // Every change of the settings entry redraws, and the direct call paints the state already
    // present at construction.
    m_settings.onChange(this, [this] { refresh(); });
    refresh();
}

QWidget* NotificationSettingsScreen::buildContent() {
    const AppTheme& theme = appTheme();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    auto* heading = new QLabel(QStringLiteral("通知設定"), content);
    heading->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    column->addWidget(heading);
    for (const SwitchText& text : switchTexts()) {
        const QString key = QString::fromLatin1(text.key);
        auto* box = new QCheckBox(text.title, content);
        box->setObjectName(QStringLiteral("switch-") + key);
        box->setAccessibleName(text.title);
        box->setAccessibleDescription(text.subtitle);
        // clicked fires only on user action, not on the setChecked calls in refresh, so redrawing
        // never starts a save.
        connect(box, &QCheckBox::clicked, this,
                [this, key](bool on) { fireAndForget(toggle(key, on), log); });
        column->addWidget(box);
        auto* subtitle = new QLabel(text.subtitle, content);
        subtitle->setWordWrap(true);
        subtitle->setFont(theme.font(TextRole::Small));
        subtitle->setProperty("role", QStringLiteral("muted"));
        subtitle->setContentsMargins(24, 0, 0, 6);
        column->addWidget(subtitle);
        m_switches.insert(key, box);
        // A divider follows the all-messages push switch and the desktop switch, splitting the
        // list into groups.
        if (key == QLatin1String("mobile_push_all") || key == QLatin1String("desktop"))
            column->addWidget(divider(content));
    }
    m_dnd = new DndTile(m_container, content);
    column->addWidget(m_dnd);
    column->addWidget(divider(content));
    column->addWidget(new DesktopSettingsSection(m_container, content));
    column->addStretch(1);
    const AppConfig& config = m_container.config();
    QString version = QStringLiteral("ヴェルミオ");
    // The version is added only when configured, and the build number only together with it, after
    // a plus sign.
    if (!config.version.isEmpty()) {
        version += QStringLiteral(" v") + config.version;
        if (!config.buildNumber.isEmpty())
            version += QLatin1Char('+') + config.buildNumber;
    }
    m_version = new QLabel(version, content);
    m_version->setObjectName(QStringLiteral("versionFooter"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setFont(theme.font(TextRole::Micro));
    m_version->setProperty("role", QStringLiteral("muted"));
    column->addWidget(m_version);
    return content;
}

NotificationSettings NotificationSettingsScreen::shown() const {
    // A value kept by toggle wins over the watched entry; with neither, default settings are
    // shown.
    if (m_local)
        return *m_local;
    return m_settings.value().valueOr({});
}

void NotificationSettingsScreen::refresh() {
    const auto state = m_settings.value();
    if (!m_local) {
        // The progress page shows only while nothing has arrived yet, so a reload that still holds
        // an earlier value keeps the switches visible. Both checks are skipped once a switch has
        // been changed.
        if (state.isLoading() && !state.hasValue()) {
            m_body->setCurrentIndex(0);
            return;
        }
        if (state.hasError()) {
            m_error->setText(QStringLiteral("エラー: ") + state.errorText());
            m_body->setCurrentWidget(m_error);
            return;
        }
    }
    m_body->setCurrentIndex(2);
    const NotificationSettings settings = shown();
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        // Each box follows the displayed values and is disabled while a save runs, so no second
        // change can start before the answer.
        it.value()->setChecked(settings.isOn(it.key()));
        it.value()->setEnabled(!m_saving);
    }
}

QString NotificationSettingsScreen::bodyText() const {
    return m_body->currentWidget() == m_error ? m_error->text() : QString();
}

bool NotificationSettingsScreen::isLoadingShown() const {
    return m_body->currentIndex() == 0;
}

QString NotificationSettingsScreen::versionText() const {
    return m_version->text();
}

QCoro::Task<> NotificationSettingsScreen::toggle(QString key, bool on) {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Without a chosen tenant nothing is saved and saveFinished is not emitted.
    if (!tenant)
        co_return;
    // The switch shows its new value at once, before the server answers.
    m_local = shown().with(key, on);
    m_saving = true;
    refresh();
    // The screen can be destroyed during the await, and `self` detects that. `container` refers to
    // the container itself, so it stays usable either way.
    QPointer<NotificationSettingsScreen> self(this);
    ProviderContainer& container = m_container;
    try {
        const NotificationSettings saved =
            co_await container.read(mobileApiProvider).updateNotificationSettings(*tenant, key, on);
        if (!self)
            co_return;
        // The server's answer replaces the guess. The provider is invalidated after the redraw, so
        // other readers refetch.
        m_local = saved;
        m_saving = false;
        refresh();
        container.invalidate(notificationSettingsProvider);
    } catch (...) {
        // The message is taken before the self check, while the exception is still the current
        // one.
        const QString error = describeError(std::current_exception());
        if (!self)
            co_return;
        // The switch keeps its new position until the screen is opened again.
        m_saving = false;
        refresh();
        Toast::show(this, QStringLiteral("保存失敗: ") + error);
    }
    // Emitted after success and after failure, but not when the screen was destroyed during the
    // save.
    Q_EMIT saveFinished();
}

} // namespace velmio
