#pragma once

#include "realtime/demo_activity.h"

#include <QList>
#include <QString>

namespace velmio::devserver {

class DevServer;

// The people of `--demo-activity`: the seeded demo accounts with their rooms, and posting in
// their name through the same path as a REST post, so the same events go out.
class DemoCast {
public:
    explicit DemoCast(DevServer& server)
        : m_server(server) {}

    QList<DemoActivity::User> users() const;
    void post(qint64 userId, qint64 roomId, const QString& body);

private:
    DevServer& m_server;
};

} // namespace velmio::devserver
