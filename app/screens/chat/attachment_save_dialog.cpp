#include "screens/chat/attachment_save_dialog.h"

#include "container/async_value.h"
#include "container/provider_container.h"
#include "core/fire_and_forget.h"
#include "providers/service_providers.h"
#include "screens/chat/timeline/message_rules.h"
#include "services/api/api_client.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr LogTag log("[Chat]");

// Only the last path segment of the server's name, so a name never points elsewhere.
QString safeFileName(const QString& name) {
    const QString base =
        QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    return base.isEmpty() || base == QLatin1String("..") ? QStringLiteral("attachment") : base;
}

} // namespace

AttachmentSaveDialog::AttachmentSaveDialog(ProviderContainer& container,
                                           MessageAttachment attachment, QUrl address,
                                           QWidget* parent)
    : QDialog(parent)
    , m_container(container)
    , m_attachment(std::move(attachment))
    , m_address(std::move(address)) {
    setObjectName(QStringLiteral("AttachmentSaveDialog"));
    setWindowTitle(m_attachment.originalName);
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(m_attachment.originalName, this);
    name->setObjectName(QStringLiteral("attachmentName"));
    name->setWordWrap(true);
    layout->addWidget(name);
    auto* size = new QLabel(formatSize(m_attachment.sizeBytes), this);
    size->setProperty("role", QStringLiteral("muted"));
    layout->addWidget(size);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("attachmentStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("attachmentSave"));
    m_save->setAccessibleName(QStringLiteral("保存"));
    auto* close = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(QStringLiteral("閉じる"));
    connect(m_save, &QPushButton::clicked, this, &AttachmentSaveDialog::chooseFile);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void AttachmentSaveDialog::chooseFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto* picker = new QFileDialog(this, QStringLiteral("保存先"),
                                   QDir(folder).filePath(safeFileName(m_attachment.originalName)));
    picker->setAcceptMode(QFileDialog::AcceptSave);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QFileDialog::fileSelected, this,
            [this](const QString& path) { fireAndForget(saveTo(path), log); });
    picker->open();
}

QCoro::Task<> AttachmentSaveDialog::saveTo(QString path) {
    QPointer<AttachmentSaveDialog> self(this);
    m_save->setEnabled(false);
    m_status->setText(QStringLiteral("ダウンロード中…"));
    QByteArray content;
    try {
        content = (co_await m_container.read(apiClientProvider).get(m_address.toString())).raw;
    } catch (const std::exception&) {
        const QString error = describeError(std::current_exception());
        if (self) {
            m_status->setText(QStringLiteral("保存に失敗: ") + error);
            m_save->setEnabled(true);
        }
        co_return;
    }
    if (!self)
        co_return;
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit();
    m_status->setText(written ? QStringLiteral("保存しました")
                              : QStringLiteral("保存に失敗: ") + file.errorString());
    m_save->setEnabled(true);
}

} // namespace velmio
