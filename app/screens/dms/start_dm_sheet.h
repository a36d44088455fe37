#pragma once

#include "models/tenant_user.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace velmio {

class AppRouter;
class PressableRow;
class ProviderContainer;
class UserSearch;

// Picks a member of the tenant and opens the one-to-one DM with them (an existing one or a
// new one; the server decides). The signed-in user is listed too: that opens the memo DM.
// A dialog in the wide layout, a sheet at the bottom of the window in the narrow one.
class StartDmSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int maxWidth = 480;
    static constexpr int maxHeight = 560;

    // Opens the picker over the window of `anchor`; it deletes itself when closed.
    static StartDmSheet* show(ProviderContainer& container, AppRouter* router, QWidget* anchor);

    bool isBottomSheet() const { return m_bottomSheet; }
    QLineEdit* searchField() const { return m_field; }
    const QList<TenantUser>& results() const { return m_results; }
    QList<PressableRow*> rows() const { return m_rows; }

private:
    StartDmSheet(ProviderContainer& container, AppRouter* router, bool bottomSheet,
                 QWidget* window);
    void setResults(const QList<TenantUser>& users);
    PressableRow* rowFor(const TenantUser& user, bool self);
    void place();
    QCoro::Task<> start(qint64 userId);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    bool m_bottomSheet;
    std::optional<qint64> m_selfId;
    UserSearch* m_search;
    QLineEdit* m_field;
    QVBoxLayout* m_rowsLayout;
    QList<TenantUser> m_results;
    QList<PressableRow*> m_rows;
};

} // namespace velmio
