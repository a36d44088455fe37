#pragma once

#include "models/tenant_user.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmio {

class AppRouter;
class ProviderContainer;
class UserSearch;

// "/rooms/new": a group room with a name, an optional description and members chosen from
// the tenant's users. The choice is kept by user id, so it survives new searches; on
// success the new room opens.
class RoomCreateScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxName = 120;
    static constexpr int maxDescription = 1000;

    RoomCreateScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);

    const QList<qint64>& selectedIds() const { return m_selected; }
    const QList<TenantUser>& candidates() const { return m_candidates; }
    bool submitting() const { return m_submitting; }
    QString errorText() const;
    // Ids of the users shown as chips, in the order chosen.
    QList<qint64> chipIds() const;

private:
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* buildFooter();
    void setCandidates(const QList<TenantUser>& users);
    void toggle(qint64 userId, bool selected);
    void rebuildChips();
    void rebuildCandidates();
    void updateButtons();
    void setError(const QString& text);
    void limitDescription();
    QCoro::Task<> submit();

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    UserSearch* m_search;
    QLineEdit* m_name = nullptr;
    QLabel* m_nameCounter = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QLabel* m_descriptionCounter = nullptr;
    QLineEdit* m_memberQuery = nullptr;
    QWidget* m_chips = nullptr;
    QVBoxLayout* m_candidateRows = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_headerCreate = nullptr;
    QPushButton* m_footerCreate = nullptr;
    QList<TenantUser> m_candidates;
    QList<qint64> m_selected;
    bool m_submitting = false;
};

} // namespace velmio
