#pragma once

#include "models/webhook.h"

#include <QCoroTask>
#include <QDialog>

namespace velmio {

// Shows a webhook's address, selectable, with a button that copies it to the clipboard. The
// same dialog serves a webhook just created and any listed one.
class WebhookUrlDialog : public QDialog {
    Q_OBJECT
public:
    WebhookUrlDialog(const Webhook& webhook, QWidget* parent);

    // Shows the dialog and completes once the user closed it.
    static QCoro::Task<> present(Webhook webhook, QWidget* parent);

private:
    QString m_url;
};

} // namespace velmio
