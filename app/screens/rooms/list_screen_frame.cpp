#include "screens/rooms/list_screen_frame.h"

#include "screens/desktop_welcome_screen.h"
#include "screens/rooms/conversation_list_page.h"
#include "shell/adaptive_home_shell.h"

#include <QEvent>

namespace velmio {

ListScreenFrame::ListScreenFrame(const QString& welcomeMessage, ConversationListPage* page,
                                 QWidget* parent)
    : QStackedWidget(parent)
    , m_welcome(new DesktopWelcomeScreen(welcomeMessage, this))
    , m_page(page) {
    addWidget(m_welcome);
    addWidget(m_page);
    follow();
}

bool ListScreenFrame::showsWelcome() const {
    return currentWidget() == m_welcome;
}

bool ListScreenFrame::event(QEvent* event) {
    // The shell around the page can change (a swap at 800 pixels moves the page), and a
    // page outside any shell follows its window's width.
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Resize:
        follow();
        break;
    default:
        break;
    }
    return QStackedWidget::event(event);
}

void ListScreenFrame::follow() {
    setCurrentWidget(AdaptiveHomeShell::isWideAround(this) ? static_cast<QWidget*>(m_welcome)
                                                           : m_page);
}

void ListScreenFrame::showPageError(const QString& text) {
    m_page->showError(text);
}

void ListScreenFrame::showPageLoading() {
    m_page->showLoading();
}

} // namespace velmio
