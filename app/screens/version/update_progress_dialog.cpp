/*
 * Shows the progress of a self-update in a modal dialog that owns an `UpdateCancelToken` as a Qt
 * child. `setProgress` switches the bar between a busy indicator and a determinate range of
 * `barSteps`, and changes the status line once the download is complete. `reject`, reached from
 * the cancel button or Esc, cancels the token first and then hides the dialog, so the running
 * update can notice the cancellation.
 */
#include "screens/version/update_progress_dialog.h"

#include "services/update/update_cancel_token.h"
#include "theme/app_theme.h"
#include "widgets/icon_view.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmio {

namespace {
// With 1000 steps the bar moves in tenths of a percent, while the label shows whole percents.
constexpr int barSteps = 1000;
}

UpdateProgressDialog::UpdateProgressDialog(const QString& latest, QWidget* parent)
    : QDialog(parent)
    , m_cancel(new UpdateCancelToken(this)) {
    const AppTheme& theme = appTheme();
    const QString title = latest + QStringLiteral(" にアップデート");
    setObjectName(QStringLiteral("updateProgressDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new IconView(VectorIcon::Update, &AppTheme::accent, theme.iconSize, this));
    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("updateProgressTitle"));
    titleLabel->setFont(theme.font(TextRole::Heading, QFont::DemiBold));
    heading->addWidget(titleLabel, 1);
    layout->addLayout(heading);

    m_status = new QLabel(QStringLiteral("ダウンロード中..."), this);
    m_status->setObjectName(QStringLiteral("updateStatus"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("updateProgress"));
    m_bar->setAccessibleName(QStringLiteral("アップデートの進み具合"));
    m_bar->setTextVisible(false);
    // A range of 0..0 turns the bar into a busy indicator until the first positive fraction
    // arrives.
    m_bar->setRange(0, 0);
    m_percent = new QLabel(this);
    m_percent->setObjectName(QStringLiteral("updatePercent"));
    m_percent->setAlignment(Qt::AlignRight);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addWidget(m_percent);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("updateCancelButton"));
    cancel->setAccessibleName(QStringLiteral("キャンセル"));
    cancel->setProperty("role", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &UpdateProgressDialog::reject);
    layout->addWidget(buttons);
}

void UpdateProgressDialog::setProgress(double fraction) {
    // The status change comes before the `<= 0` check and is never reverted, because nothing sets
    // the download text again.
    if (fraction >= 1.0)
        m_status->setText(QStringLiteral("署名検証 + インストーラ起動中..."));
    // Zero or a negative fraction means the size is unknown: the bar goes back to busy and the
    // percent label is emptied.
    if (fraction <= 0.0) {
        m_bar->setRange(0, 0);
        m_percent->clear();
        return;
    }
    // Example: a fraction of 0.4567 gives a bar value of 457 and the label "46 %". A fraction of
    // 1.3 clamps to 1000 and "100 %".
    const double clamped = std::clamp(fraction, 0.0, 1.0);
    m_bar->setRange(0, barSteps);
    m_bar->setValue(int(std::lround(clamped * barSteps)));
    m_percent->setText(QString::number(std::lround(clamped * 100)) + QStringLiteral(" %"));
}

QString UpdateProgressDialog::status() const {
    return m_status->text();
}

void UpdateProgressDialog::reject() {
    // The token is cancelled before `QDialog::reject` hides the dialog, so the update sees the
    // cancel even though the dialog object stays alive.
    m_cancel->cancel();
    QDialog::reject();
}

} // namespace velmio
