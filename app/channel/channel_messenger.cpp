/*
 * Keeps one table of channel handlers per side and delivers each call by posting it to the
 * messenger's event loop, then posts the handler's answer back the same way. The handler is looked
 * up only when the queued call runs, so a handler registered after send but before that turn still
 * gets the call.
 */
#include "channel/channel_messenger.h"

#include <QPointer>

namespace velmio {

ChannelMessenger::ChannelMessenger(QObject* parent)
    : QObject(parent) {}

// Any side other than Host selects the library table; returning a reference lets setHandler edit
// the stored table in place.
QHash<QString, MethodHandler>& ChannelMessenger::handlersOf(ChannelSide side) {
    return side == ChannelSide::Host ? m_hostHandlers : m_libraryHandlers;
}

void ChannelMessenger::setHandler(ChannelSide receiver, const QString& channel,
                                  MethodHandler handler) {
    auto& handlers = handlersOf(receiver);
    if (handler)
        handlers.insert(channel, std::move(handler));
    else
        handlers.remove(channel);
}

bool ChannelMessenger::hasHandler(ChannelSide receiver, const QString& channel) const {
    const auto& handlers = receiver == ChannelSide::Host ? m_hostHandlers : m_libraryHandlers;
    return handlers.contains(channel);
}

void ChannelMessenger::send(ChannelSide receiver, const QString& channel, MethodCall call,
                            MethodReply reply) {
    // Lets the queued call and the queued answer do nothing if the messenger is deleted before
    // they run.
    QPointer<ChannelMessenger> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, receiver, channel, call = std::move(call), reply = std::move(reply)]() {
            if (!self)
                return;
            const auto handler = self->handlersOf(receiver).value(channel);
            if (!handler)
                return; // nobody listens yet: the caller gets no answer
            // The answer travels back through the event loop as well, once.
            auto answered = std::make_shared<bool>(false);
            handler(call, [self, reply, answered](MethodResult result) {
                // Only the first answer is forwarded; when the sender passed an empty reply, as
                // notify does, every answer is dropped.
                if (*answered || !reply)
                    return;
                *answered = true;
                if (!self)
                    return;
                QMetaObject::invokeMethod(
                    self.data(), [reply, result = std::move(result)]() { reply(result); },
                    Qt::QueuedConnection);
            });
        },
        Qt::QueuedConnection);
}

} // namespace velmio
