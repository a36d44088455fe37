/*
 * Declares the user tile, which exposes its logout button so the sidebar can place it in the tab
 * order.
 */
#pragma once

#include "models/app_user.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace velmio {

class UserAvatar;

// Who is signed in, with the logout button.
class SidebarUserTile : public QWidget {
    Q_OBJECT
public:
    explicit SidebarUserTile(QWidget* parent = nullptr);
    void setUser(const std::optional<AppUser>& user);
    QWidget* logoutButton() const { return m_logout; }

Q_SIGNALS:
    void logoutRequested();

private:
    UserAvatar* m_avatar;
    QLabel* m_name;
    QLabel* m_email;
    // Assigned at the end of the constructor; null until then.
    QWidget* m_logout = nullptr;
};

} // namespace velmio
