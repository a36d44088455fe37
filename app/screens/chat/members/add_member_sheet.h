#pragma once

#include "models/tenant_user.h"
#include "widgets/bottom_sheet.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace velmio {

class ProviderContainer;

// Finds the tenant's users who are not in the room yet and adds them one at a time, each row
// with its own progress. A search runs 250 ms after the last change of the query, with the
// text trimmed; searches are not cancelled, so the last answer decides what is listed.
class AddMemberSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds debounce{250};
    static constexpr qreal heightShare = 0.7;

    AddMemberSheet(ProviderContainer& container, qint64 roomId, QWidget* parent);

    static AddMemberSheet* open(ProviderContainer& container, qint64 roomId, QWidget* parent);

    QLineEdit* queryField() const { return m_query; }
    const QList<TenantUser>& results() const { return m_results; }
    bool isSearching() const { return m_searching; }
    // A change of the query waits for its pause.
    bool isSearchPending() const { return m_debounce.isActive(); }
    bool isAdding(qint64 userId) const { return m_adding.contains(userId); }

    QCoro::Task<> search(QString query);
    QCoro::Task<> add(TenantUser user);

Q_SIGNALS:
    // A search answered (or failed); for whoever waits on the list.
    void searched();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void rebuild();
    QWidget* buildRow(const TenantUser& user);
    void onQueryChanged();

    ProviderContainer& m_container;
    qint64 m_roomId;
    QLineEdit* m_query = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QTimer m_debounce;
    QList<TenantUser> m_results;
    bool m_searching = false;
    std::optional<QString> m_errorText;
    QSet<qint64> m_adding;
};

} // namespace velmio
