#pragma once

#include "shell/sidebar/sidebar_state.h"
#include "theme/app_theme.h"

#include <QWidget>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace velmio {

class GroupListReorderable;
class RovingFocus;
class SidebarLinkRow;
class SidebarRoomRow;
class SidebarTenantTile;
class SidebarUserTile;

// The desktop shell's left pane, drawn from a SidebarState. It owns no data: it
// reports what the user asks for through its signals.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = sidebarWidth;

    explicit SidebarView(QWidget* parent = nullptr);

    void setState(const SidebarState& state);
    const SidebarState& state() const { return m_state; }

    GroupListReorderable* favourites() const { return m_favourites; }
    GroupListReorderable* others() const { return m_others; }

Q_SIGNALS:
    void navigate(const QString& location);
    void logoutRequested();
    void startDmRequested();
    void shortcutHelpRequested();
    // The ids of the list that was reordered, in their new order.
    void reorderRequested(const QList<qint64>& orderedIds);

private:
    QWidget* buildHeader();
    QWidget* buildList();
    QWidget* sectionHeader(const QString& title, const QString& objectName, QWidget* action);
    void rebuildDms();
    // Tab walks the sidebar top to bottom, whatever order its parts were made in.
    void applyTabOrder();

    SidebarState m_state;
    SidebarTenantTile* m_tenantTile;
    QWidget* m_search = nullptr;
    QWidget* m_shortcutHelp = nullptr;
    QWidget* m_groupPlus = nullptr;
    QWidget* m_dmPlus = nullptr;
    QProgressBar* m_groupLoading;
    GroupListReorderable* m_favourites;
    GroupListReorderable* m_others;
    QProgressBar* m_dmLoading;
    QWidget* m_dmRows;
    QList<SidebarRoomRow*> m_dmRowList;
    SidebarLinkRow* m_settingsLink;
    SidebarLinkRow* m_versionLink;
    SidebarUserTile* m_userTile;
    QLabel* m_versionFooter;
    // The group rooms (both sections) and the DMs are one Tab stop each.
    RovingFocus* m_groupKeys;
    RovingFocus* m_dmKeys;
};

} // namespace velmio
