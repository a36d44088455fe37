#pragma once

#include <QJsonObject>
#include <QString>

namespace velmio::devserver {

// Where the REST side announces every change ("message.sent" on "private-room.12", …).
// The realtime server implements it; without one, events go nowhere.
class EventPublisher {
public:
    virtual ~EventPublisher() = default;
    virtual void publish(const QString& channel, const QString& event, const QJsonObject& data) = 0;
};

} // namespace velmio::devserver
