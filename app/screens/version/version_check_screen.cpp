/*
 * Compares this build's version with the version the session announces, and drives the refresh and
 * self-update flows for the "/version" page. The constructor installs a default update starter and
 * runner, builds the card, derives `m_current` from the config, and re-renders on every session
 * change. The first show schedules `refresh`, which runs `runRefresh`; that fetches the account
 * and writes it into the auth state, whose `changed` signal calls `render` again. `render` is the
 * only place that sets texts and visibility, from `m_current`, `announced()`, `m_checking` and
 * `m_error`. The update button goes through `m_startUpdate` to `startAutoUpdate` and
 * `runAutoUpdate`, which sorts failures into silence, the manual-update dialog or a notice.
 */
#include "screens/version/version_check_screen.h"

#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/auth_state_notifier.h"
#include "providers/host_channels.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/version/manual_update_dialog.h"
#include "screens/version/update_progress_dialog.h"
#include "services/api/api_error.h"
#include "services/auth/auth_service.h"
#include "services/platform/browser_opener.h"
#include "services/update/linux_auto_updater.h"
#include "services/update/update_error.h"
#include "theme/app_theme.h"
#include "widgets/icon_view.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmio {

namespace {

// The tag prefixes log lines and is also handed to `fireAndForget` for its own logging.
constexpr LogTag log("[Version]");
constexpr int cardWidth = 520;

// The coroutine takes the browser by reference and the URL by value, and only logs when the
// browser reports it could not open the URL.
void openDownload(ProviderContainer& container, const QUrl& address) {
    fireAndForget(
        [](BrowserOpener& browser, QUrl url) -> QCoro::Task<> {
            if (!co_await browser.open(url))
                log(QStringLiteral("no browser for the download"));
        }(container.read(browserOpenerProvider), address),
        log);
}

// Picks the most specific text: `UpdateError`, then `ApiError`, and otherwise `what()` read as
// UTF-8.
QString errorText(const std::exception& error) {
    if (const auto* update = dynamic_cast<const UpdateError*>(&error))
        return update->text();
    if (const auto* api = dynamic_cast<const ApiError*>(&error))
        return api->text();
    return QString::fromUtf8(error.what());
}

QFrame* tintedBox(const QColor& background, QWidget* parent) {
    auto* box = new QFrame(parent);
    // The selector matches the object name, so the background and radius stay on the box itself.
    // Without it, `QLabel` children, which are `QFrame`s too, would also get the tint.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                           .arg(QStringLiteral("tintedBox"), background.name())
                           .arg(appTheme().controlRadius));
    box->setObjectName(QStringLiteral("tintedBox"));
    return box;
}

} // namespace

VersionCheckScreen::VersionCheckScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container) {
    setObjectName(QStringLiteral("VersionCheckScreen"));
    // The default starter ignores the screen argument and always updates from this screen.
    m_startUpdate = [this](QWidget*, const QUrl& url, const QString& latest) {
        startAutoUpdate(url, latest);
    };
    // The runner holds the container by reference, which the screen's own reference member already
    // requires to outlive the screen.
    m_runUpdate = [&container](UpdateCancelToken& cancel, QUrl url,
                               std::function<void(double)> onProgress) {
        // The updater copies what it needs, so it may end with this call.
        const LinuxAutoUpdater updater(container.read(hostChannelsProvider).updater,
                                       LinuxAutoUpdater::defaults(container.config()));
        return updater.downloadAndInstall(cancel, std::move(url), std::move(onProgress));
    };
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, appTheme().creamPage);
    setPalette(p);

    auto* outer = new QHBoxLayout(this);
    outer->addStretch();
    auto* column = new QVBoxLayout;
    column->addStretch();
    column->addWidget(buildCard());
    column->addStretch(2);
    outer->addLayout(column);
    outer->addStretch();

    // The platform's answer: this build's version and number, as start-up read them.
    const AppConfig& config = m_container.config();
    // `m_current` is set only when both parts exist; for example, "1.4.0" and "87" give
    // "1.4.0+87". Otherwise it stays empty, so `render` shows the fetching text and never offers
    // an update.
    if (!config.version.isEmpty() && !config.buildNumber.isEmpty())
        m_current = config.version + QLatin1Char('+') + config.buildNumber;
    // Any session change re-renders, including the one `runRefresh` causes through `setLoggedIn`.
    connect(&m_container.read(authStateProvider), &AuthStateNotifier::changed, this,
            &VersionCheckScreen::render);
    render();
}

QWidget* VersionCheckScreen::buildCard() {
    const AppTheme& theme = appTheme();
    auto* card = new QFrame(this);
    card->setProperty("role", QStringLiteral("card"));
    card->setFixedWidth(cardWidth);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    m_updateIcon = new IconView(VectorIcon::Update, &AppTheme::accent, 28, card);
    m_upToDateIcon = new IconView(VectorIcon::Check, &AppTheme::success, 28, card);
    auto* title = new QLabel(QStringLiteral("バージョン確認"), card);
    title->setObjectName(QStringLiteral("versionTitle"));
    title->setFont(theme.font(TextRole::Heading, QFont::DemiBold));
    // Both icons are always in the layout; `render` makes exactly one of them visible.
    heading->addWidget(m_updateIcon);
    heading->addWidget(m_upToDateIcon);
    heading->addWidget(title, 1);
    layout->addLayout(heading);

    m_currentValue = addRow(layout, QStringLiteral("現在のバージョン"), QStringLiteral("current"));
    m_latestValue = addRow(layout, QStringLiteral("最新バージョン"), QStringLiteral("latest"));
    m_minimumValue = addRow(layout, QStringLiteral("必要なバージョン"), QStringLiteral("minimum"));
    // This is the row widget that `addRow` made, so `render` can hide the caption and the value
    // together.
    m_minimumRow = m_minimumValue->parentWidget();

    m_errorLine = new QLabel(card);
    m_errorLine->setObjectName(QStringLiteral("versionError"));
    m_errorLine->setProperty("role", QStringLiteral("error"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_errorLine);
    m_updateBox = buildUpdateBox();
    m_upToDateBox = buildUpToDateBox();
    layout->addWidget(m_updateBox);
    layout->addWidget(m_upToDateBox);
    layout->addWidget(buildFooter());
    return card;
}

QLabel* VersionCheckScreen::addRow(QBoxLayout* layout, const QString& name,
                                   const QString& objectName) {
    // The row's parent is the layout's widget, so the layout must already be installed on a widget
    // when this is called, as the card's layout is.
    auto* row = new QWidget(layout->parentWidget());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(name, row);
    label->setProperty("role", QStringLiteral("muted"));
    auto* value = new QLabel(row);
    value->setObjectName(objectName + QStringLiteral("Version"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The value is read as itself, labelled by its caption (not the caption twice).
    label->setBuddy(value);
    rowLayout->addWidget(label);
    rowLayout->addStretch();
    rowLayout->addWidget(value);
    layout->addWidget(row);
    return value;
}

QFrame* VersionCheckScreen::buildUpdateBox() {
    auto* box = tintedBox(appTheme().accentTint, this);
    auto* layout = new QVBoxLayout(box);
    m_updateText = new QLabel(box);
    m_updateText->setObjectName(QStringLiteral("updateText"));
    m_updateText->setWordWrap(true);
    m_updateButton = new QPushButton(QStringLiteral("今すぐアップデート"), box);
    m_updateButton->setObjectName(QStringLiteral("updateNowButton"));
    m_updateButton->setProperty("role", QStringLiteral("filled"));
    m_notesButton = new QPushButton(QStringLiteral("変更点を見る"), box);
    m_notesButton->setObjectName(QStringLiteral("releaseNotesButton"));
    m_notesButton->setProperty("role", QStringLiteral("text"));
    layout->addWidget(m_updateText);
    layout->addWidget(m_updateButton);
    layout->addWidget(m_notesButton, 0, Qt::AlignLeft);
    // The click reads `announced()` again instead of using what `render` saw, and does nothing if
    // there is no download URL or no starter.
    connect(m_updateButton, &QPushButton::clicked, this, [this] {
        const auto info = announced();
        if (info && info->downloadUrl && m_startUpdate)
            m_startUpdate(this, QUrl(*info->downloadUrl), info->latest);
    });
    connect(m_notesButton, &QPushButton::clicked, this, [this] {
        const auto info = announced();
        if (info && info->releaseNotesUrl)
            fireAndForget(
                [](BrowserOpener& browser, QUrl url) -> QCoro::Task<> {
                    // Whether the browser opened is ignored here, whereas `openDownload` logs it.
                    co_await browser.open(url);
                }(m_container.read(browserOpenerProvider), QUrl(*info->releaseNotesUrl)),
                log);
    });
    return box;
}

QFrame* VersionCheckScreen::buildUpToDateBox() {
    const AppTheme& theme = appTheme();
    auto* box = tintedBox(theme.successTint, this);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(new IconView(VectorIcon::Check, &AppTheme::success, 20, box));
    auto* text = new QLabel(QStringLiteral("最新バージョンです"), box);
    text->setObjectName(QStringLiteral("upToDateText"));
    layout->addWidget(text, 1);
    return box;
}

QWidget* VersionCheckScreen::buildFooter() {
    const AppTheme& theme = appTheme();
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    m_spinner = new QProgressBar(footer);
    m_spinner->setObjectName(QStringLiteral("versionChecking"));
    m_spinner->setAccessibleName(QStringLiteral("確認中"));
    // The range 0..0 makes this small fixed-size bar an indeterminate spinner.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 4);
    m_refreshButton = new QPushButton(QStringLiteral("再確認"), footer);
    m_refreshButton->setObjectName(QStringLiteral("recheckButton"));
    m_refreshButton->setProperty("role", QStringLiteral("text"));
    m_refreshButton->setIcon(vectorIcon(VectorIcon::Update, theme.textButton, theme.iconSize));
    layout->addWidget(m_spinner);
    layout->addWidget(m_refreshButton);
    connect(m_refreshButton, &QPushButton::clicked, this, &VersionCheckScreen::refresh);
    return footer;
}

void VersionCheckScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show triggers a fetch; later shows keep what is already on screen.
    if (m_refreshedOnce)
        return;
    m_refreshedOnce = true;
    // After the first frame, so the page shows at once.
    QTimer::singleShot(0, this, &VersionCheckScreen::refresh);
}

void VersionCheckScreen::refresh() {
    // Clearing the error and rendering before the fetch shows the spinner, disables "再確認" and
    // hides the old error while the request runs.
    if (m_checking)
        return;
    m_checking = true;
    m_error.clear();
    render();
    fireAndForget(runRefresh(), log);
}

QCoro::Task<> VersionCheckScreen::runRefresh() {
    // The container reference is copied to a local before the await. If the screen is destroyed
    // during the fetch, `self` turns null and nothing below touches the members.
    QPointer<VersionCheckScreen> self(this);
    ProviderContainer& container = m_container;
    QString failure;
    try {
        const AuthResult me = co_await container.read(authServiceProvider).fetchMe();
        // On success the session is updated, and its `changed` signal re-renders. On failure the
        // session is left as it was and only the error text is kept.
        container.read(authStateProvider).setLoggedIn(me.user, me.tenants, me.appVersions);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    m_error = failure;
    m_checking = false;
    render();
    // `refreshFinished` is emitted after success and after failure alike, once `m_checking` is
    // false.
    Q_EMIT refreshFinished();
}

void VersionCheckScreen::startAutoUpdate(const QUrl& downloadUrl, const QString& latest) {
    // `m_updating` allows one update at a time; it is cleared in `runAutoUpdate` once the runner
    // has ended.
    if (m_updating || !m_runUpdate)
        return;
    m_updating = true;
    fireAndForget(runAutoUpdate(downloadUrl, latest), log);
}

QCoro::Task<> VersionCheckScreen::runAutoUpdate(QUrl downloadUrl, QString latest) {
    QPointer<VersionCheckScreen> self(this);
    // `open()` shows the modal dialog without blocking, so the coroutine continues to the update.
    // The `QPointer` notices if the dialog, a child of this screen, is destroyed.
    QPointer<UpdateProgressDialog> dialog(new UpdateProgressDialog(latest, this));
    dialog->open();
    // `kind` stays empty only when the runner completes without throwing.
    std::optional<UpdateError::Kind> kind;
    QString failure;
    try {
        // Started outside the co_await: its temporaries must not live across the wait.
        QCoro::Task<> update =
            m_runUpdate(dialog->cancelToken(), downloadUrl, [dialog](double fraction) {
                if (dialog)
                    dialog->setProgress(fraction);
            });
        co_await std::move(update);
    } catch (const UpdateError& e) {
        kind = e.kind();
        failure = e.text();
    } catch (const std::exception& e) {
        kind = UpdateError::Kind::Failed;
        failure = errorText(e);
    }
    if (!self)
        co_return;
    m_updating = false;
    if (dialog) {
        dialog->hide();
        dialog->deleteLater();
    }
    // These endings are silent: completion, either cancel kind, and any failure whose text
    // contains "キャンセル".
    if (!kind || *kind == UpdateError::Kind::DownloadCancelled ||
        *kind == UpdateError::Kind::UserCancelled || failure.contains(QStringLiteral("キャンセル")))
        co_return;
    // A sandbox block offers the manual download with the same URL instead of showing an error.
    if (*kind == UpdateError::Kind::SandboxBlocked) {
        showManualUpdate(downloadUrl);
        co_return;
    }
    Toast::show(this, QStringLiteral("アップデート失敗: ") + failure);
}

// The dialog deletes itself when closed; accepting it opens the captured URL in the browser.
void VersionCheckScreen::showManualUpdate(const QUrl& downloadUrl) {
    auto* dialog = new ManualUpdateDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this,
            [this, downloadUrl] { openDownload(m_container, downloadUrl); });
    dialog->open();
}

std::optional<AppVersionInfo> VersionCheckScreen::announced() const {
    // Reads the session snapshot's `macos` entry; the result is empty when there are no versions
    // or no such entry.
    const auto versions = m_container.read(authStateProvider).snapshot().appVersions;
    if (!versions || !versions->macos)
        return std::nullopt;
    return versions->macos;
}

void VersionCheckScreen::render() {
    const auto info = announced();
    // An update is offered only when the current version is known, info exists, and `compare`
    // returns a negative value.
    const bool updateAvailable =
        m_current && info && AppVersions::compare(*m_current, info->latest) < 0;

    m_updateIcon->setVisible(updateAvailable);
    m_upToDateIcon->setVisible(!updateAvailable);
    m_currentValue->setText(m_current.value_or(QStringLiteral("取得中...")));
    if (info)
        m_latestValue->setText(info->latest);
    else
        m_latestValue->setText(m_checking ? QStringLiteral("確認中...") : QStringLiteral("不明"));
    // When the minimum row is hidden, its value keeps whatever text it last had.
    m_minimumRow->setVisible(info.has_value());
    if (info)
        m_minimumValue->setText(info->minimum);
    m_errorLine->setVisible(!m_error.isEmpty());
    m_errorLine->setText(QStringLiteral("エラー: ") + m_error);

    m_updateBox->setVisible(updateAvailable);
    // With no info neither box shows, while the up-to-date icon in the heading still does.
    m_upToDateBox->setVisible(!updateAvailable && info.has_value());
    if (updateAvailable) {
        m_updateText->setText(QStringLiteral("新しいバージョン ") + *m_current +
                              QStringLiteral(" → ") + info->latest +
                              QStringLiteral(" が利用可能です"));
        // The buttons' visibility is only updated while the update box is shown, since it hides
        // them anyway otherwise.
        m_updateButton->setVisible(info->downloadUrl.has_value());
        m_notesButton->setVisible(info->releaseNotesUrl.has_value());
    }
    m_spinner->setVisible(m_checking);
    m_refreshButton->setEnabled(!m_checking);
}

} // namespace velmio
