/*
 * Lists, creates and deletes a room's incoming webhooks through the mobile API, and keeps the
 * widgets in step with a few state fields. The constructor builds the fixed heading and creation
 * row, then starts load(), which fetches the list for the current tenant. rebuild() derives
 * everything it shows from m_loading, m_creating, m_error and m_webhooks, so each coroutine
 * changes those fields first and then calls it. create() and remove() pass the steps that can fail
 * through showingFailure(), which reports a failure as a toast with a prefix; a successful step
 * ends by calling load() again, which emits loaded().
 */
#include "screens/chat/group_settings/webhook_section.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "core/notify_on_failure.h"
#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "screens/chat/group_settings/format_relative.h"
#include "screens/chat/group_settings/webhook_url_dialog.h"
#include "services/api/mobile_api_service.h"
#include "theme/app_theme.h"
#include "theme/vector_icon.h"
#include "widgets/busy_bar.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

// The tag handed to fireAndForget for every coroutine this section starts.
constexpr LogTag log("[Webhooks]");
// Applied through setMaxLength on the name field, so create() never reads a longer name.
constexpr int nameLimit = 80;

} // namespace

WebhookSection::WebhookSection(ProviderContainer& container, qint64 roomId, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_roomId(roomId) {
    setObjectName(QStringLiteral("webhookSection"));
    setAccessibleName(QStringLiteral("外部投稿用 Webhook"));
    buildLayout();
    // m_loading starts true, so this first pass shows the busy bar and sets the creation row's
    // enabled state before any fetch has started.
    rebuild();
    // load() is started without being awaited, so the constructor returns while the fetch is still
    // running.
    fireAndForget(load(), log);
}

void WebhookSection::buildLayout() {
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(QStringLiteral("外部投稿用 Webhook"), this);
    heading->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    layout->addWidget(heading);
    auto* about = new QLabel(
        QStringLiteral("CI / 監視ツール などから この URL に POST すると、 ルーム に bot として "
                       "投稿されます。\nSlack の Incoming Webhook と 互換: JSON の "
                       "{\"text\": \"...\"} を 送ります。"),
        this);
    about->setWordWrap(true);
    about->setFont(theme.font(TextRole::Small));
    about->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(about);

    auto* createRow = new QHBoxLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("webhookName"));
    m_name->setPlaceholderText(QStringLiteral("Webhook 名 ( 例: Jenkins, Sentry )"));
    m_name->setAccessibleName(QStringLiteral("Webhook 名"));
    m_name->setMaxLength(nameLimit);
    // Enter in the field and the button both run create(); its m_creating check is set before the
    // first suspension, so a second trigger during a request returns at once.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { fireAndForget(create(), log); });
    createRow->addWidget(m_name, 1);
    m_create = new QPushButton(vectorIcon(VectorIcon::Plus, theme.onUnread, theme.iconSize),
                               QStringLiteral("発行"), this);
    m_create->setObjectName(QStringLiteral("webhookCreate"));
    m_create->setAccessibleName(QStringLiteral("Webhook を発行"));
    // Without this, Enter in the name field could also press this button when the section sits
    // inside a dialog, on top of returnPressed.
    m_create->setAutoDefault(false);
    m_create->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                .arg(theme.accent.name(), theme.onUnread.name()));
    connect(m_create, &QPushButton::clicked, this, [this] { fireAndForget(create(), log); });
    createRow->addWidget(m_create);
    layout->addLayout(createRow);

    // m_list holds only the rows, so rebuild() can replace its content while the heading and
    // creation row stay.
    m_list = new QWidget(this);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
}

void WebhookSection::rebuild() {
    m_name->setEnabled(!m_creating);
    m_create->setEnabled(!m_creating);
    m_create->setText(m_creating ? QStringLiteral("発行中…") : QStringLiteral("発行"));
    // Rows go later: a row's own button may be the one whose click rebuilds the list.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hiding removes the old row from view in this pass; deleteLater defers destruction
            // until control is back in the event loop.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller, which must delete it; the widget itself is
        // still owned by m_list and goes through deleteLater.
        delete item;
    }
    if (m_loading) {
        m_rows->addWidget(new BusyBar(QStringLiteral("Webhook を読み込み中"), m_list));
        m_rows->itemAt(0)->widget()->show();
        return;
    }
    // m_error is checked first: after a failed reload m_webhooks still holds the previous list,
    // but only the red error note is shown.
    if (m_error || m_webhooks.isEmpty()) {
        auto* note = new QLabel(m_error ? QStringLiteral("取得失敗: ") + *m_error
                                        : QStringLiteral("まだ Webhook は ありません。"),
                                m_list);
        note->setObjectName(QStringLiteral("webhookNote"));
        note->setWordWrap(true);
        if (m_error)
            note->setStyleSheet(QStringLiteral("color: %1;").arg(appTheme().error.name()));
        m_rows->addWidget(note);
        return;
    }
    // One row per webhook, in the order the server returned them.
    for (const auto& webhook : m_webhooks)
        m_rows->addWidget(buildRow(webhook));
}

// Builds one framed row with the name, creator and last use, plus URL and delete buttons; the row
// carries webhook.id as its "webhookId" property.
QWidget* WebhookSection::buildRow(const Webhook& webhook) {
    const AppTheme& theme = appTheme();
    auto* row = new QFrame(m_list);
    row->setObjectName(QStringLiteral("webhookRow"));
    row->setProperty("webhookId", webhook.id);
    row->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(row);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel(webhook.name, row);
    name->setObjectName(QStringLiteral("webhookRowName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(theme.font(TextRole::Body, QFont::DemiBold));
    texts->addWidget(name);
    auto* used = new QLabel(webhook.createdBy + QStringLiteral(" 作成・最終利用: ") +
                                formatRelative(webhook.lastUsedAt),
                            row);
    used->setTextFormat(Qt::PlainText);
    used->setFont(theme.font(TextRole::Caption));
    used->setProperty("role", QStringLiteral("muted"));
    texts->addWidget(used);
    layout->addLayout(texts, 1);
    // Captures row, layout and webhook by reference, which is valid only because the lambda is
    // called within this function.
    auto addButton = [&](const QString& label, const QString& objectName) {
        auto* button = new QToolButton(row);
        button->setObjectName(objectName);
        button->setText(label);
        button->setToolTip(label);
        // Appending the webhook's name gives each row's buttons a distinct accessible name.
        button->setAccessibleName(label + QStringLiteral(": ") + webhook.name);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        return button;
    };
    auto* show = addButton(QStringLiteral("URL を 表示 / コピー"), QStringLiteral("webhookShow"));
    // The long label stays as tooltip and accessible name; only the visible text is shortened.
    show->setText(QStringLiteral("URL"));
    connect(show, &QToolButton::clicked, this,
            [this, webhook] { fireAndForget(WebhookUrlDialog::present(webhook, this), log); });
    auto* remove = addButton(QStringLiteral("削除"), QStringLiteral("webhookDelete"));
    remove->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    connect(remove, &QToolButton::clicked, this,
            [this, webhook] { fireAndForget(this->remove(webhook), log); });
    return row;
}

QCoro::Task<> WebhookSection::load() {
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Without a tenant nothing is fetched and no state changes.
    if (!tenant)
        co_return;
    QPointer<WebhookSection> self(this);
    m_loading = true;
    m_error.reset();
    rebuild();
    MobileApiService& api = m_container.read(mobileApiProvider);
    try {
        QList<Webhook> listed = co_await api.fetchWebhooks(*tenant, m_roomId);
        // The widget can be destroyed while the request is pending; after that, self is null and
        // no member may be touched.
        if (!self)
            co_return;
        m_webhooks = std::move(listed);
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (!self)
            co_return;
        m_error = error;
    }
    // Success and failure both reach this point, so m_loading is cleared and the list redrawn
    // either way.
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

QCoro::Task<> WebhookSection::create() {
    const QString name = m_name->text().trimmed();
    const auto tenant = m_container.read(currentTenantCodeProvider);
    // Trimming means a name of only spaces counts as empty and nothing is sent.
    if (name.isEmpty() || !tenant || m_creating)
        co_return;
    QPointer<WebhookSection> self(this);
    m_creating = true;
    rebuild();
    co_await showingFailure(createAndShow(*tenant, name), QStringLiteral("作成失敗: "));
    if (!self)
        co_return;
    // m_creating is cleared only after the whole step, including the URL dialog and the reload, so
    // the button reads busy until the dialog is closed.
    m_creating = false;
    rebuild();
}

QCoro::Task<> WebhookSection::createAndShow(QString tenant, QString name) {
    QPointer<WebhookSection> self(this);
    MobileApiService& api = m_container.read(mobileApiProvider);
    const Webhook created = co_await api.createWebhook(tenant, m_roomId, name);
    if (!self)
        co_return;
    // The field is cleared only after the server created the webhook, so a failed request keeps
    // the typed name for another try.
    m_name->clear();
    // The reload waits until the dialog closes, so the list updates after the user has seen the
    // new URL.
    co_await WebhookUrlDialog::present(created, this);
    if (!self)
        co_return;
    co_await load();
}

QCoro::Task<> WebhookSection::remove(Webhook webhook) {
    QPointer<WebhookSection> self(this);
    const bool confirmed = co_await ConfirmDialog::ask(
        this, QStringLiteral("Webhook を 削除しますか?"),
        QStringLiteral("「") + webhook.name +
            QStringLiteral("」 を 削除します。\nこの URL からの 投稿は 以降 拒否されます。 "
                           "既に 投稿された メッセージは 残ります。"),
        QStringLiteral("削除する"));
    // The tenant is read after the question, so the one current when the user confirmed is used.
    const auto tenant = m_container.read(currentTenantCodeProvider);
    if (!self || !confirmed || !tenant)
        co_return;
    co_await showingFailure(deleteAndReload(*tenant, webhook.id), QStringLiteral("削除失敗: "));
}

QCoro::Task<> WebhookSection::deleteAndReload(QString tenant, qint64 webhookId) {
    QPointer<WebhookSection> self(this);
    co_await m_container.read(mobileApiProvider).deleteWebhook(tenant, webhookId);
    // Reached only when deleteWebhook completed without throwing, so a failed delete leaves the
    // list as it was.
    if (self)
        co_await load();
}

QCoro::Task<> WebhookSection::showingFailure(QCoro::Task<> step, QString prefix) {
    // Returns the task from notifyOnFailure directly; the toast is parented to this section.
    return notifyOnFailure(this, std::move(step), std::move(prefix),
                           [this](const QString& text) { Toast::show(this, text); });
}

} // namespace velmio
