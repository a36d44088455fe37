#pragma once

#include "models/room_detail.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace velmio {

class AppRouter;
class ElidedLabel;
class HeaderAction;
class ProviderContainer;
class SwipeBackStrip;

// The top of the room screen: the room's name, its presence or member line, its description
// and its actions. In a narrow window it has a back arrow and one menu, and the screen's left
// edge (or the Back key, Alt+Left) leaves the room; in a wide one the actions stand in a row.
// It shows the room detail it is given and the presence sets; it changes nothing itself but
// opens sheets, asks for a poll or navigates.
class ChatHeader : public QWidget {
    Q_OBJECT
public:
    // `screen` is the room screen that the header tops; the back strip lies over its edge.
    ChatHeader(ProviderContainer& container, AppRouter* router, qint64 roomId, QWidget* screen);

    void setDetail(const std::optional<RoomDetail>& detail);
    bool isWide() const { return m_wide; }
    QMenu* menu() const { return m_menu; }

    void goBack();
    void showMembers();
    void showGroupSettings();

Q_SIGNALS:
    void createPollRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildLayout();
    void buildWideActions();
    void installBackKeys(QWidget* screen);
    void refresh();
    void refreshTitle();
    void refreshMenu();
    void refreshActions();
    void followWidth();
    void navigate(const QString& rest);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    qint64 m_roomId;
    std::optional<RoomDetail> m_detail;
    bool m_wide = false;
    std::optional<bool> m_laidOutWide;

    QToolButton* m_back = nullptr;
    QWidget* m_gap = nullptr;
    ElidedLabel* m_title = nullptr;
    QLabel* m_dot = nullptr;
    ElidedLabel* m_subtitle = nullptr;
    ElidedLabel* m_description = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QWidget* m_actions = nullptr;
    HeaderAction* m_membersAction = nullptr;
    HeaderAction* m_settingsAction = nullptr;
    SwipeBackStrip* m_strip = nullptr;
};

} // namespace velmio
