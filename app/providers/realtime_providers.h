#pragma once

#include "container/stream_provider.h"

#include <QSet>

namespace velmio {

// Users online, and users away, as the real-time service publishes them: first its
// current set, then every change.
extern const StreamProvider<QSet<qint64>> onlineUsersProvider;
extern const StreamProvider<QSet<qint64>> awayUsersProvider;

} // namespace velmio
