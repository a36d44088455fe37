#pragma once

#include <QStackedWidget>

namespace velmio {

class ConversationListPage;
class DesktopWelcomeScreen;

// A list screen of the narrow layout. In the wide layout the sidebar already lists what it
// would show, so it shows the welcome pane instead; it follows the shell around it.
class ListScreenFrame : public QStackedWidget {
    Q_OBJECT
public:
    ListScreenFrame(const QString& welcomeMessage, ConversationListPage* page,
                    QWidget* parent = nullptr);

    bool showsWelcome() const;
    ConversationListPage* page() const { return m_page; }
    DesktopWelcomeScreen* welcome() const { return m_welcome; }

protected:
    bool event(QEvent* event) override;

private:
    void follow();

    DesktopWelcomeScreen* m_welcome;
    ConversationListPage* m_page;
};

} // namespace velmio
