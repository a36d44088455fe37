#pragma once

#include "models/webhook.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace velmio {

class ProviderContainer;

// The room's incoming webhooks: listed as the server lists them, created by name (the new
// address is shown at once), shown with a copy button, and deleted after a question.
class WebhookSection : public QWidget {
    Q_OBJECT
public:
    WebhookSection(ProviderContainer& container, qint64 roomId, QWidget* parent);

    const QList<Webhook>& webhooks() const { return m_webhooks; }
    bool isLoading() const { return m_loading; }
    bool isCreating() const { return m_creating; }
    QLineEdit* nameField() const { return m_name; }

    QCoro::Task<> load();
    QCoro::Task<> create();
    QCoro::Task<> remove(Webhook webhook);

Q_SIGNALS:
    // The list was fetched again (or failed to be).
    void loaded();

private:
    void buildLayout();
    void rebuild();
    QWidget* buildRow(const Webhook& webhook);
    // The steps that can fail; create() and remove() show their failure.
    QCoro::Task<> createAndShow(QString tenant, QString name);
    QCoro::Task<> deleteAndReload(QString tenant, qint64 webhookId);
    QCoro::Task<> showingFailure(QCoro::Task<> step, QString prefix);

    ProviderContainer& m_container;
    qint64 m_roomId;
    bool m_loading = true;
    bool m_creating = false;
    std::optional<QString> m_error;
    QList<Webhook> m_webhooks;
    QLineEdit* m_name = nullptr;
    QPushButton* m_create = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace velmio
