#pragma once

#include "container/service_provider.h"
#include "container/stream_provider.h"
#include "services/live/live_sync_service.h"
#include "services/realtime/realtime_timings.h"

#include <QSet>

#include <memory>

namespace velmio {

// The signed-in user's live data; each session gets a connection of its own, authorised
// through the HTTP client with the stored token.
extern const ServiceProvider<LiveSyncService> liveSyncProvider;

// The live-data service with other intervals (tests put it in with `overrideWith`).
std::unique_ptr<LiveSyncService> makeLiveSyncService(ProviderContainer& container,
                                                     RealtimeTimings realtimeTimings = {},
                                                     LiveSyncTimings timings = {});

// Users online, and users away, as the current session's connection publishes them: first
// the current set, then every change; empty while signed out.
extern const StreamProvider<QSet<qint64>> onlineUsersProvider;
extern const StreamProvider<QSet<qint64>> awayUsersProvider;

} // namespace velmio
