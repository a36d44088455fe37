#pragma once

#include <QString>

namespace velmio::devserver {

struct Stores;

// Who may join which channel: "private-room.<id>" the room's members, "private-user.<id>"
// that user alone, "presence-online" every signed-in user. Anything else is refused.
class ChannelAuthorizer {
public:
    explicit ChannelAuthorizer(Stores& stores)
        : stores_(stores) {}

    bool mayJoin(qint64 userId, const QString& channel) const;

private:
    Stores& stores_;
};

} // namespace velmio::devserver
