#pragma once

#include "container/async_value.h"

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

    // Shows the page's error or loading state for `list` and returns false; returns true when
    // the rows are ready to show. The list stays hidden until a fetch has succeeded; a failure
    // replaces it.
    template <typename T> bool showsRows(const AsyncValue<T>& list) {
        if (list.hasError() && !list.isLoading()) {
            showPageError(list.errorText());
            return false;
        }
        if (!list.hasValue() || list.hasError()) {
            showPageLoading();
            return false;
        }
        return true;
    }

protected:
    bool event(QEvent* event) override;

private:
    void follow();
    void showPageError(const QString& text);
    void showPageLoading();

    DesktopWelcomeScreen* m_welcome;
    ConversationListPage* m_page;
};

} // namespace velmio
