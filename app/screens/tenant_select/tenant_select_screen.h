#pragma once

#include <QCoroTask>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace velmio {

class ProviderContainer;
class AppRouter;
class BusyBar;

// The screen at "/tenants": the user's tenants with their unread counts; choosing
// one stores it and opens the rooms. Redraws from the session whenever it changes.
class TenantSelectScreen : public QWidget {
    Q_OBJECT
public:
    TenantSelectScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);

    void choose(const QString& code);

private:
    void rebuild();
    QPushButton* makeLogoutButton();
    QCoro::Task<> refresh();
    QCoro::Task<> chooseTenant(QString code);
    QCoro::Task<> logout();

    ProviderContainer& m_container;
    AppRouter* m_router;
    QVBoxLayout* m_list;
    QVBoxLayout* m_footer;
    QPushButton* m_logoutButton = nullptr;
    QWidget* m_card = nullptr;
    BusyBar* m_logoutProgress;
};

} // namespace velmio
