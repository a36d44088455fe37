#pragma once

#include "models/tenant_user.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace velmio {

class ProviderContainer;

// The tenant's user search behind a text field: each change restarts a one-shot timer and
// the search runs when it fires, with the text as typed. A failed search is silent (the
// last results stay); an answer that comes after the owner has gone is dropped. Answers
// are taken in the order they arrive. Users without a readable id are left out.
class UserSearch : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds debounce{350};

    UserSearch(ProviderContainer& container, bool includeSelf, QObject* parent);

    // Searches at once (the list shown on opening).
    void searchNow(const QString& query);
    // A change of the field: searches once the typing has paused.
    void textChanged(const QString& text);
    bool pending() const { return m_timer.isActive(); }

Q_SIGNALS:
    void resultsArrived(const QList<TenantUser>& users);

private:
    QCoro::Task<> run(QString query);

    ProviderContainer& m_container;
    bool m_includeSelf;
    QTimer m_timer;
    QString m_text;
};

} // namespace velmio
