#pragma once

#include <QString>

#include <optional>

namespace velmio {

// What the redirect rules read of the session.
struct SessionView {
    bool loading = true;
    bool signedIn = false;
    bool hasTenants = false;
    bool tenantChosen = false;
};

// Where a navigation to `path` must go instead, or none to open it as asked.
std::optional<QString> redirectFor(const QString& path, const SessionView& session);

} // namespace velmio
