/*
 * Builds the confirmation dialog: a bold title, an optional plain-text question, an optional
 * informative line and a button box with cancel and a confirming button. Cancel is the default
 * button and the confirming button is not auto-default, so Return presses cancel. The two buttons
 * are wired straight to reject and accept, and ask turns the dialog's result into a boolean by
 * awaiting runDialog.
 */
#include "widgets/confirm_dialog.h"

#include "theme/app_theme.h"
#include "widgets/run_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

ConfirmDialog::ConfirmDialog(QWidget* parent, const QString& title, const QString& text,
                             const QString& confirmLabel, const QString& informative)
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
    layout->addWidget(heading);
    // Names in the question (users, files) are other people's text: never markup or links.
    m_text = addPlainLabel(QStringLiteral("confirmText"), text);
    // An empty text still gets a label, only hidden, so text() always has a label to read.
    m_text->setVisible(!text.isEmpty()); // a question that is its own title says it once
    if (!informative.isEmpty())
        m_informative = addPlainLabel(QStringLiteral("confirmInformative"), informative);

    // In the platform's order, like every dialog's buttons.
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("confirmCancel"));
    QPushButton* confirm = buttons->addButton(confirmLabel, QDialogButtonBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmAccept"));
    // The confirming button is drawn in the theme's error colour to mark the step as destructive.
    confirm->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    // The one exception to the affirmative default: Return alone never destroys anything.
    confirm->setAutoDefault(false);
    cancel->setDefault(true);
    layout->addWidget(buttons);
    m_cancel = cancel;
    m_confirm = confirm;
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

// The label is appended to the dialog's layout, so the order of the calls is the order on screen,
// and the layout must already exist.
QLabel* ConfirmDialog::addPlainLabel(const QString& objectName, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain-text format with external links off keeps markup in user-supplied names from being
    // rendered or opened.
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    layout()->addWidget(label);
    return label;
}

QString ConfirmDialog::text() const {
    return m_text->text();
}

QString ConfirmDialog::informativeText() const {
    // m_informative stays null when no informative text was given, and an empty string is returned
    // then.
    return m_informative ? m_informative->text() : QString();
}

QCoro::Task<bool> ConfirmDialog::ask(QWidget* parent, QString title, QString text,
                                     QString confirmLabel, QString informative) {
    const int result =
        co_await runDialog(new ConfirmDialog(parent, title, text, confirmLabel, informative));
    // Any result other than Accepted, including Escape or closing the window, counts as not
    // confirmed.
    co_return result == QDialog::Accepted;
}

} // namespace velmio
