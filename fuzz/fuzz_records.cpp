// Every record of the server's JSON, read leniently from whatever object arrives.
#include "models/app_user.h"
#include "models/app_versions.h"
#include "models/chat_message.h"
#include "models/chat_task.h"
#include "models/message_page.h"
#include "models/notification_settings.h"
#include "models/parse_error.h"
#include "models/pin_state.h"
#include "models/read_receipt.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "models/search_hit.h"
#include "models/tenant.h"
#include "models/webhook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace velmio;

namespace {

// A required field missing or of the wrong type is a ParseError, which the API layer turns
// into the request's failure; anything else escaping a reader is a fault.
template <typename Record> void read(const QJsonObject& object) {
    try {
        (void)Record::fromJson(object);
    } catch (const ParseError&) {
    }
}

void readAll(const QJsonObject& object) {
    read<AppUser>(object);
    read<AppVersions>(object);
    read<ChatMessage>(object);
    read<ChatTask>(object);
    read<MessagePage>(object);
    read<NotificationSettings>(object);
    read<PinState>(object);
    read<ReadReceipt>(object);
    read<Room>(object);
    read<RoomDetail>(object);
    read<SearchHit>(object);
    read<Tenant>(object);
    read<Webhook>(object);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (document.isObject()) {
        readAll(document.object());
    } else if (document.isArray()) {
        for (const QJsonValue& value : document.array())
            readAll(value.toObject());
    }
    return 0;
}
