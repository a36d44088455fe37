#include "providers/tenant_data_providers.h"

#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "services/api/mobile_api_service.h"

#include <stdexcept>

namespace velmio {

const AsyncProvider<QList<Room>> roomsProvider([](Ref ref) -> QCoro::Task<QList<Room>> {
    const auto tenant = ref.watch(currentTenantCodeProvider);
    if (!tenant)
        co_return QList<Room>{};
    co_return co_await ref.read(mobileApiProvider).fetchRooms(*tenant);
});

const AsyncProvider<QList<Room>> dmListProvider([](Ref ref) -> QCoro::Task<QList<Room>> {
    const auto tenant = ref.watch(currentTenantCodeProvider);
    if (!tenant)
        co_return QList<Room>{};
    co_return co_await ref.read(mobileApiProvider).fetchDmList(*tenant);
});

const AsyncProvider<NotificationSettings>
    notificationSettingsProvider([](Ref ref) -> QCoro::Task<NotificationSettings> {
        const auto tenant = ref.watch(currentTenantCodeProvider);
        if (!tenant)
            co_return NotificationSettings{};
        co_return co_await ref.read(mobileApiProvider).fetchNotificationSettings(*tenant);
    });

const AsyncFamily<RoomDetail, qint64>
    roomDetailProvider([](Ref ref, qint64 roomId) -> QCoro::Task<RoomDetail> {
        const auto tenant = ref.watch(currentTenantCodeProvider);
        if (!tenant)
            throw std::runtime_error("tenant not selected");
        co_return co_await ref.read(mobileApiProvider).fetchRoom(*tenant, roomId);
    });

const AsyncFamily<QList<MessageAttachment>, qint64>
    roomFilesProvider([](Ref ref, qint64 roomId) -> QCoro::Task<QList<MessageAttachment>> {
        const auto tenant = ref.watch(currentTenantCodeProvider);
        if (!tenant)
            co_return QList<MessageAttachment>{};
        co_return co_await ref.read(mobileApiProvider).fetchRoomFiles(*tenant, roomId);
    });

const AsyncFamily<QList<ChatMessage>, qint64>
    pinnedMessagesProvider([](Ref ref, qint64 roomId) -> QCoro::Task<QList<ChatMessage>> {
        const auto tenant = ref.watch(currentTenantCodeProvider);
        if (!tenant)
            co_return QList<ChatMessage>{};
        co_return co_await ref.read(mobileApiProvider).fetchPinned(*tenant, roomId);
    });

const AsyncFamily<QList<ChatTask>, TaskQuery> taskListProvider([](Ref ref, TaskQuery query)
                                                                   -> QCoro::Task<QList<ChatTask>> {
    const auto tenant = ref.watch(currentTenantCodeProvider);
    if (!tenant)
        co_return QList<ChatTask>{};
    co_return co_await ref.read(mobileApiProvider).fetchTasks(*tenant, query.roomId, query.status);
});

} // namespace velmio
