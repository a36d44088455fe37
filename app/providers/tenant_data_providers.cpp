/*
 * Declares the tenant-scoped async data. Room and DM lists are seeded from the local store and
 * refreshed from the server; notification settings, room detail, files, pinned messages and tasks
 * are fetched per room or query. Each computation watches the tenant code, so choosing another
 * tenant recomputes it, while the API service is only read and never watched.
 */
#include "providers/tenant_data_providers.h"

#include "providers/service_providers.h"
#include "providers/session_providers.h"
#include "providers/store_providers.h"
#include "services/api/mobile_api_service.h"

#include <stdexcept>

namespace velmio {

namespace {

// The list as the store kept it from the last run: shown while the first answer is awaited.
AsyncProvider<QList<Room>>::Seed storedList(LocalStore::List which) {
    // The seed runs synchronously against the container; with no key, or no stored list, nothing
    // is shown before the fetch completes.
    return [which](ProviderContainer& container) -> std::optional<QList<Room>> {
        const auto key = currentStoreKey(container);
        return key ? container.read(localStoreProvider).list(*key, which) : std::nullopt;
    };
}

using ListFetch = QCoro::Task<QList<Room>> (MobileApiService::*)(QString);

// The tenant's list from the server, kept for the next start under the key it was asked for
// (the tenant may change while it comes). Everything it needs is a parameter: the coroutine
// outlives no capture.
QCoro::Task<QList<Room>> fetchAndKeep(Ref ref, LocalStore::List which, ListFetch fetch) {
    // Watched before any early return, so even the no-tenant path reruns when a tenant is chosen.
    const auto tenant = ref.watch(currentTenantCodeProvider);
    if (!tenant)
        co_return QList<Room>{};
    // Captured before the await, because a tenant switch during the fetch would otherwise file
    // this tenant's rooms under the new key.
    const auto key = currentStoreKey(ref.container());
    // Calls the given member, fetchRooms or fetchDmList, on the API service with the tenant code.
    QList<Room> rooms = co_await (ref.read(mobileApiProvider).*fetch)(*tenant);
    // With no signed-in user there is no key, so the list is returned but not stored.
    if (key)
        ref.read(localStoreProvider).saveList(*key, which, rooms);
    co_return rooms;
}

} // namespace

const AsyncProvider<QList<Room>> roomsProvider(
    [](Ref ref) {
        return fetchAndKeep(std::move(ref), LocalStore::List::Rooms, &MobileApiService::fetchRooms);
    },
    storedList(LocalStore::List::Rooms));

const AsyncProvider<QList<Room>> dmListProvider(
    [](Ref ref) {
        return fetchAndKeep(std::move(ref), LocalStore::List::Dms, &MobileApiService::fetchDmList);
    },
    storedList(LocalStore::List::Dms));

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
        // Unlike the list providers, a missing tenant here is an error rather than an empty
        // result.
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

// The query's room id and status are passed straight through, and the tenant comes from the watch.
const AsyncFamily<QList<ChatTask>, TaskQuery> taskListProvider([](Ref ref, TaskQuery query)
                                                                   -> QCoro::Task<QList<ChatTask>> {
    const auto tenant = ref.watch(currentTenantCodeProvider);
    if (!tenant)
        co_return QList<ChatTask>{};
    co_return co_await ref.read(mobileApiProvider).fetchTasks(*tenant, query.roomId, query.status);
});

} // namespace velmio
