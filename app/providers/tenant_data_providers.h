#pragma once

#include "container/async_family.h"
#include "container/async_provider.h"
#include "models/chat_message.h"
#include "models/chat_task.h"
#include "models/message_attachment.h"
#include "models/notification_settings.h"
#include "models/room.h"
#include "models/room_detail.h"
#include "models/task_query.h"

#include <QList>

namespace velmio {

// Data of the chosen tenant. Each watches the tenant choice, so choosing another tenant
// recomputes those that are watched; each is discarded when nobody watches it.
extern const AsyncProvider<QList<Room>> roomsProvider;
extern const AsyncProvider<QList<Room>> dmListProvider;
// Empty (every switch off) while no tenant is chosen.
extern const AsyncProvider<NotificationSettings> notificationSettingsProvider;
// Fails with "tenant not selected" while no tenant is chosen.
extern const AsyncFamily<RoomDetail, qint64> roomDetailProvider;
extern const AsyncFamily<QList<MessageAttachment>, qint64> roomFilesProvider;
extern const AsyncFamily<QList<ChatMessage>, qint64> pinnedMessagesProvider;
extern const AsyncFamily<QList<ChatTask>, TaskQuery> taskListProvider;

} // namespace velmio
