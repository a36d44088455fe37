#pragma once

#include "routing/location.h"

#include <optional>

namespace velmio {

enum class RouteId {
    Login,
    Tenants,
    NoTenant,
    Rooms,
    RoomCreate,
    Chat,
    Pinned,
    Tasks,
    Files,
    Dm,
    Search,
    Settings,
    Version,
};

// What a location opens: the route and its parameters.
struct RouteMatch {
    RouteId id = RouteId::Login;
    std::optional<qint64> roomId;
    std::optional<qint64> messageId; // the chat route's "message_id"

    // Screens behind sign-in live inside the home shell.
    bool inShell() const;
    // Identifies the page: a new key builds a new screen ("page-chat-12").
    QString pageKey() const;

    friend bool operator==(const RouteMatch&, const RouteMatch&) = default;
};

// The route table. None when nothing matches (the router then shows its error screen).
// "/" matches nothing: it is always redirected.
std::optional<RouteMatch> matchRoute(const Location& location);

// The room id of a location ("/rooms/15/tasks" → 15; "/rooms/new" → none).
std::optional<qint64> extractRoomId(const QString& location);

} // namespace velmio
