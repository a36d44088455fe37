#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace velmio {

class UpdateCancelToken;

// The self-update's progress: download percentage, then the check and install step.
// Modal; "キャンセル" (or Esc) cancels the token and hides the dialog. The caller deletes it
// once the update has ended.
class UpdateProgressDialog : public QDialog {
    Q_OBJECT
public:
    UpdateProgressDialog(const QString& latest, QWidget* parent);

    UpdateCancelToken& cancelToken() const { return *m_cancel; }
    // The download's fraction; from 1.0 on the status names the next step.
    void setProgress(double fraction);
    QString status() const;

    void reject() override;

private:
    UpdateCancelToken* m_cancel = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_percent = nullptr;
};

} // namespace velmio
