#pragma once

#include <QCoroTask>

namespace velmio {

class MethodChannel;

// Sends the unread total to the host's dock channel. Failures (no channel yet,
// host errors) are swallowed: the badge is a best-effort display.
class DockBadge {
public:
    static QCoro::Task<> setBadge(const MethodChannel& dock, int count);
};

} // namespace velmio
