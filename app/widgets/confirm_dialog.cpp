#include "widgets/confirm_dialog.h"

#include "theme/app_theme.h"
#include "widgets/run_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& text,
                             const QString& confirmLabel)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    auto* body = new QLabel(text, this);
    body->setObjectName(QStringLiteral("confirmText"));
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText); // names in the question are other users' text
    layout->addWidget(heading);
    layout->addWidget(body);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    auto* confirm = new QPushButton(confirmLabel, this);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    cancel->setDefault(true); // Return alone never destroys anything
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, QString title, QString text,
                                     QString confirmLabel) {
    const int result = co_await runDialog(new ConfirmDialog(parent, title, text, confirmLabel));
    co_return result == QDialog::Accepted;
}

} // namespace velmio
