#pragma once

#include "channel/method_call.h"

#include <QHash>
#include <QObject>

namespace velmio {

enum class ChannelSide { Host, Library };

// The in-process link between the host program and the library. Each side
// registers handlers for the channels it answers; calls are delivered on the
// event loop, never synchronously, and so are their answers. A call to a
// channel the other side has not registered is never answered.
class ChannelMessenger : public QObject {
    Q_OBJECT
public:
    explicit ChannelMessenger(QObject* parent = nullptr);

    // An empty handler unregisters the channel.
    void setHandler(ChannelSide receiver, const QString& channel, MethodHandler handler);
    bool hasHandler(ChannelSide receiver, const QString& channel) const;

    // Hands a copy of the call to the receiver's handler; `reply` gets its answer.
    void send(ChannelSide receiver, const QString& channel, MethodCall call, MethodReply reply);

private:
    QHash<QString, MethodHandler>& handlersOf(ChannelSide side);
    QHash<QString, MethodHandler> m_hostHandlers;
    QHash<QString, MethodHandler> m_libraryHandlers;
};

} // namespace velmio
