#pragma once

#include "routing/redirect.h"
#include "routing/route_match.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmio {

// The program's one router: it resolves a location through the redirect rules
// and the route table, and re-evaluates the redirects whenever the session or
// the tenant choice changes (`refresh`). It remembers the last few screens of the home
// shell that the user went through, for `back`; leaving the shell forgets them.
class AppRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int maxRedirects = 5;
    static constexpr int historyLength = 10;
    using SessionReader = std::function<SessionView()>;

    explicit AppRouter(SessionReader session, QObject* parent = nullptr);

    // Goes to a location, replacing the current one. Never throws: a location that
    // matches no route or loops shows the error screen.
    void go(const QString& location);
    // Goes to a location only when it opens a screen. Otherwise the current screen stays
    // as it is and the reason is returned (for taps on notifications, which name places
    // the user did not choose).
    std::optional<QString> goIfRoutable(const QString& location);
    void refresh();
    // Goes back to the screen the user came from, or to `fallback` when there is none.
    void back(const QString& fallback);
    const QStringList& history() const { return m_history; }

    const QString& location() const { return m_current.location; }
    const std::optional<RouteMatch>& match() const { return m_current.match; }
    // Set when the current location is the error screen.
    const QString& errorText() const { return m_current.error; }
    // Whether the error screen sits inside the home shell (the session may use the
    // shell), so the sidebar stays usable around it.
    bool errorInShell() const { return m_current.errorInShell; }
    // Where the error screen's way out leads.
    QString homeLocation() const;
    int refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    void changed();

private:
    struct Resolution {
        QString location;
        std::optional<RouteMatch> match;
        QString error;
        bool errorInShell = false;

        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    Resolution resolve(const QString& requested) const;
    // `remember`: the screen being left is one to come back to.
    void moveTo(Resolution next, bool remember);
    void apply(Resolution resolution);

    SessionReader m_session;
    Resolution m_current;
    QStringList m_history; // oldest first
    int m_refreshCount = 0;
};

} // namespace velmio
