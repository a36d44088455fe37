/*
 * Builds the narrow shell's bottom tab bar from a fixed table of four tab specs, with one
 * checkable tool button per spec and unread badges only on the chat and DM buttons. A click does
 * not select a tab by itself: it emits tabChosen and restyles back to the current selection, so
 * the checked tab changes only through setSelected. restyle repaints every button from m_selected
 * and the theme. setBadges updates counts and spoken descriptions, and placeBadges re-anchors the
 * badges after each count change or resize. Left and Right move keyboard focus between the
 * buttons.
 */
#include "shell/narrow_tab_bar.h"

#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "theme/vector_icon.h"
#include "widgets/unread_badge.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

#include <algorithm>

namespace velmio {

namespace {

struct TabSpec {
    narrow::Tab tab;
    QString label;
    VectorIcon icon;
};

// The table is listed in the order of the Tab values (Chat 0 to Settings 3) because button() and
// badge() index their lists by the enum's integer value. Reordering it would make them return
// another tab's widget.
const QList<TabSpec>& specs() {
    static const QList<TabSpec> tabs{
        {narrow::Tab::Chat, QStringLiteral("チャット"), VectorIcon::Chat},
        {narrow::Tab::Dm, QStringLiteral("DM"), VectorIcon::Person},
        {narrow::Tab::Search, QStringLiteral("検索"), VectorIcon::Search},
        {narrow::Tab::Settings, QStringLiteral("設定"), VectorIcon::Bell},
    };
    return tabs;
}

} // namespace

NarrowTabBar::NarrowTabBar(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("narrowTabBar"));
    setFixedHeight(barHeight);
    setAutoFillBackground(true);
    followTheme(this, [this] {
        QPalette p = palette();
        p.setColor(QPalette::Window, appTheme().surface);
        setPalette(p);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    for (const auto& spec : specs()) {
        auto* button = new QToolButton(this);
        // Object names carry the enum's number, e.g. "tab-2" for Search.
        button->setObjectName(QStringLiteral("tab-%1").arg(int(spec.tab)));
        button->setText(spec.label);
        button->setAccessibleName(spec.label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setAutoRaise(true);
        button->setCheckable(true);
        const narrow::Tab tab = spec.tab;
        connect(button, &QToolButton::clicked, this, [this, tab] {
            restyle(); // a click must not leave the tab checked before the route says so
            Q_EMIT tabChosen(tab);
        });
        layout->addWidget(button);
        m_buttons.append(button);
        // Badges are appended only for Chat and Dm, which come first, so m_badges[i] belongs to
        // m_buttons[i] for i 0 and 1. setBadges and placeBadges rely on that pairing.
        if (tab == narrow::Tab::Chat || tab == narrow::Tab::Dm) {
            auto* badge = new UnreadBadge(0, button);
            badge->setObjectName(QStringLiteral("tabBadge-%1").arg(int(tab)));
            badge->hide();
            m_badges.append(badge);
        }
    }
    // This is registered only once all four buttons exist, because restyle looks each of them up
    // through button().
    followTheme(this, [this] { restyle(); });
}

QToolButton* NarrowTabBar::button(narrow::Tab tab) const {
    return m_buttons.at(int(tab));
}

UnreadBadge* NarrowTabBar::badge(narrow::Tab tab) const {
    // Search and Settings get null: their values 2 and 3 lie past the two badges.
    return int(tab) < m_badges.size() ? m_badges.at(int(tab)) : nullptr;
}

void NarrowTabBar::setSelected(narrow::Tab tab) {
    m_selected = tab;
    restyle();
}

void NarrowTabBar::setBadges(qint64 groupUnread, qint64 dmUnread) {
    // Index 0 is the chat count and 1 the DM count, matching m_badges; the loop runs
    // m_badges.size() (2) times, so it never reads past this array.
    const qint64 counts[] = {groupUnread, dmUnread};
    for (int i = 0; i < m_badges.size(); ++i) {
        m_badges[i]->setCount(counts[i]);
        // A count below 1 hides the badge and clears the description. For example, setBadges(3, 0)
        // shows the chat badge and hides the DM one.
        m_badges[i]->setVisible(counts[i] >= 1);
        m_buttons[i]->setAccessibleDescription(counts[i] >= 1 ? UnreadBadge::spokenText(counts[i])
                                                              : QString());
    }
    // A new count can change a badge's width, so the badges are sized and placed again.
    placeBadges();
}

void NarrowTabBar::restyle() {
    const AppTheme& theme = appTheme();
    for (const auto& spec : specs()) {
        QToolButton* b = button(spec.tab);
        const bool on = spec.tab == m_selected;
        b->setChecked(on);
        const QColor colour = on ? theme.navigationSelected : theme.navigationOther;
        // The selected icon is drawn at 24 and the others at 22, all inside the same 24×24 icon
        // size, so selecting a tab does not shift the layout.
        b->setIcon(vectorIcon(spec.icon, colour, on ? 24 : 22));
        b->setIconSize(QSize(24, 24));
        QFont font = theme.font(TextRole::Caption, on ? QFont::Bold : QFont::Normal);
        b->setFont(font);
        b->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; border-radius: %2px;"
                           " background: %3; }"
                           " QToolButton:focus { border: 2px solid %4; }")
                .arg(colour.name())
                .arg(theme.controlRadius)
                .arg(on ? theme.navigationIndicator.name() : QStringLiteral("transparent"))
                .arg(theme.focusRing.name()));
    }
}

void NarrowTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBadges();
}

void NarrowTabBar::placeBadges() {
    for (int i = 0; i < m_badges.size(); ++i) {
        UnreadBadge* badge = m_badges[i];
        badge->adjustSize();
        const QToolButton* b = m_buttons[i];
        // The badge is a child of its button, so these are button coordinates: its left edge sits
        // 6 px right of the centre, 2 px from the top. For a 90 px button that is x 51.
        badge->move(b->width() / 2 + 6, 2);
        badge->raise();
    }
}

void NarrowTabBar::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Right ? 1 : event->key() == Qt::Key_Left ? -1 : 0;
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // With focus off the tab buttons, indexOf gives -1, so both Right (0) and Left (-2 clamped to
    // 0) land on the first tab. At the ends the clamp keeps focus put, e.g. Right on Settings
    // gives 4, clamped to 3.
    const int current = int(m_buttons.indexOf(qobject_cast<QToolButton*>(focusWidget())));
    const int next = std::clamp(current + step, 0, int(m_buttons.size()) - 1);
    // Only focus moves here; the tab is chosen when the focused button is clicked.
    m_buttons[next]->setFocus(Qt::TabFocusReason);
}

} // namespace velmio
