#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QToolButton;

namespace velmio {

class UnreadBadge;

// The narrow shell's top bar: back (away from the top-level screens), the tenant's name,
// the tenant switch with the other tenants' unread total, and the account menu.
class NarrowTopBar : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool showBack = false;
        QString title;
        qint64 otherTenantsUnread = 0;
        QString userName;
        QString userEmail;
    };

    explicit NarrowTopBar(QWidget* parent = nullptr);
    void setState(const State& state);

    QToolButton* backButton() const { return m_back; }
    QToolButton* tenantSwitch() const { return m_switch; }
    QToolButton* accountButton() const { return m_account; }
    UnreadBadge* switchBadge() const { return m_badge; }
    QString title() const;

Q_SIGNALS:
    void backRequested();
    void switchTenantRequested();
    void logoutRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBadge();

    QToolButton* m_back;
    QLabel* m_title;
    QToolButton* m_switch;
    UnreadBadge* m_badge;
    QToolButton* m_account;
    QAction* m_userName;
    QAction* m_userEmail;
};

} // namespace velmio
