// Frames from the real-time server, one per line, decoded and applied as the connection and
// the open room apply them: presence lists, members coming and going, away states, and server
// events merged into a room's loaded messages.
#include "screens/chat/room_event.h"
#include "services/live/live_event_kind.h"
#include "services/realtime/pusher_frame.h"
#include "services/realtime/realtime_presence.h"

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace velmio;

namespace {

QList<ChatMessage> loadedMessages() {
    QList<ChatMessage> messages;
    for (qint64 id : {1, 2, 3}) {
        ChatMessage message;
        message.id = id;
        message.body = QStringLiteral("body");
        messages << message;
    }
    return messages;
}

void apply(const QString& line, RealtimePresence& presence, QList<ChatMessage>& messages,
           std::optional<qint64> me) {
    const auto frame = PusherFrame::decode(line);
    if (!frame)
        return;
    if (frame->event == QStringLiteral("pusher_internal:subscription_succeeded")) {
        presence.takeMemberList(frame->channel, frame->data, me);
    } else if (frame->event == QStringLiteral("pusher_internal:member_added")) {
        (void)presence.memberAdded(frame->channel, frame->data, me);
    } else if (frame->event == QStringLiteral("pusher_internal:member_removed")) {
        (void)presence.memberRemoved(frame->channel, frame->data);
    } else if (frame->event == QStringLiteral("client-status")) {
        presence.deviceStatus(frame->sender(), frame->data);
    } else {
        (void)applyRoomEvent(messages, classifyLiveEvent(frame->event), frame->data);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RealtimePresence presence([](bool) {});
    QList<ChatMessage> messages = loadedMessages();
    const std::optional<qint64> me = 7;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // As the connection does: a frame that fails to decode or apply is logged and dropped.
        try {
            apply(line, presence, messages, me);
        } catch (const std::exception&) {
        }
    }
    (void)presence.onlineUsers();
    (void)presence.awayUsers();
    (void)mergeNewestPage(messages, MessagePage{loadedMessages(), true}, 3);
    return 0;
}
