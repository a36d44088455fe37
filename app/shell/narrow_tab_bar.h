#pragma once

#include "shell/narrow_shell_rules.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace velmio {

class UnreadBadge;

// The narrow shell's bottom bar: four tabs with their labels always shown; the chat and DM
// tabs carry the unread totals from 1 on. Arrow keys move between the tabs.
class NarrowTabBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 64;

    explicit NarrowTabBar(QWidget* parent = nullptr);

    void setSelected(narrow::Tab tab);
    void setBadges(qint64 groupUnread, qint64 dmUnread);
    narrow::Tab selected() const { return m_selected; }
    QToolButton* button(narrow::Tab tab) const;
    UnreadBadge* badge(narrow::Tab tab) const;

Q_SIGNALS:
    void tabChosen(narrow::Tab tab);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();
    void placeBadges();

    QList<QToolButton*> m_buttons;
    QList<UnreadBadge*> m_badges; // chat and DM only
    narrow::Tab m_selected = narrow::Tab::Chat;
};

} // namespace velmio
