#pragma once

#include "routing/redirect.h"
#include "routing/route_match.h"

#include <QObject>

#include <functional>
#include <optional>

namespace velmio {

// The program's one router: it resolves a location through the redirect rules
// and the route table, and re-evaluates the redirects whenever the session or
// the tenant choice changes (`refresh`).
class AppRouter : public QObject {
    Q_OBJECT
public:
    static constexpr int maxRedirects = 5;
    using SessionReader = std::function<SessionView()>;

    explicit AppRouter(SessionReader session, QObject* parent = nullptr);

    // Goes to a location, replacing the current one. Never throws: a location that
    // matches no route or loops shows the error screen.
    void go(const QString& location);
    void refresh();

    const QString& location() const { return m_location; }
    const std::optional<RouteMatch>& match() const { return m_match; }
    // Set when the current location is the error screen.
    const QString& errorText() const { return m_error; }
    int refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    void changed();

private:
    void resolve(const QString& requested);

    SessionReader m_session;
    QString m_location;
    std::optional<RouteMatch> m_match;
    QString m_error;
    int m_refreshCount = 0;
};

} // namespace velmio
