#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

namespace velmio {

// One server event as it arrived on a channel.
struct RealtimeEvent {
    QString channel; // never empty
    QString event;   // the name exactly as the server sent it
    QJsonObject data;
};

} // namespace velmio

Q_DECLARE_METATYPE(velmio::RealtimeEvent)
