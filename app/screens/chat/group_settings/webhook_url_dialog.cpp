/*
 * Builds a modal dialog that shows one webhook's name and URL, with the URL in a selectable
 * monospaced label and a button that copies it. present() creates the dialog and awaits runDialog,
 * so callers resume after it closes. Close is the default button and accepts; Copy puts the stored
 * URL on the clipboard and shows a toast.
 */
#include "screens/chat/group_settings/webhook_url_dialog.h"

#include "theme/app_theme.h"
#include "widgets/run_dialog.h"
#include "widgets/toast.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

WebhookUrlDialog::WebhookUrlDialog(const Webhook& webhook, QWidget* parent)
    : QDialog(parent)
    , m_url(webhook.url) {
    setObjectName(QStringLiteral("webhookUrlDialog"));
    setWindowTitle(QStringLiteral("Webhook URL"));
    setAccessibleName(QStringLiteral("Webhook URL"));
    setModal(true);
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Webhook URL"), this);
    title->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(title);
    auto* name = new QLabel(QStringLiteral("名前: ") + webhook.name, this);
    name->setObjectName(QStringLiteral("webhookUrlName"));
    name->setTextFormat(Qt::PlainText);
    layout->addWidget(name);
    auto* note = new QLabel(QStringLiteral("この URL に POST すると ルーム に メッセージが "
                                           "投稿されます。\nURL は 後から 再取得 できます。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* url = new QLabel(m_url, this);
    url->setObjectName(QStringLiteral("webhookUrl"));
    url->setAccessibleName(QStringLiteral("Webhook の URL"));
    url->setTextFormat(Qt::PlainText);
    url->setWordWrap(true);
    // Mouse and keyboard selection let the user copy part of the address by hand.
    url->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed-width font is resized to the Small text role's point size.
    mono.setPointSizeF(theme.font(TextRole::Small).pointSizeF());
    url->setFont(mono);
    url->setStyleSheet(QStringLiteral("background: %1; border-radius: %2px; padding: 6px;")
                           .arg(theme.pageBackground.name())
                           .arg(theme.fieldRadius));
    layout->addWidget(url);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("コピー"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("webhookUrlCopy"));
    // Together with setDefault on Close, Enter closes the dialog instead of copying.
    copy->setAutoDefault(false);
    QPushButton* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::AcceptRole);
    close->setObjectName(QStringLiteral("webhookUrlClose"));
    close->setDefault(true);
    layout->addWidget(buttons);
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_url);
        Toast::show(this, QStringLiteral("URL を コピーしました"));
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<> WebhookUrlDialog::present(Webhook webhook, QWidget* parent) {
    // The webhook is taken by value, so the caller's object may go away while the dialog is open.
    co_await runDialog(new WebhookUrlDialog(webhook, parent));
}

} // namespace velmio
