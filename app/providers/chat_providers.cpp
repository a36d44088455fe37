/*
 * Builds the timeline's own picture loader from the API base address, a token callback and limits
 * of its own.
 */
#include "providers/chat_providers.h"

#include "providers/service_providers.h"
#include "services/auth/token_storage.h"
#include "services/media/image_loader.h"

#include <QPointer>

namespace velmio {

namespace {

// The token store is held through a guarded pointer, so once it is destroyed the loader gets no
// token instead of touching a freed object.
QCoro::Task<std::optional<QString>> storedToken(QPointer<TokenStorage> tokens) {
    if (!tokens)
        co_return std::nullopt;
    co_return co_await tokens->readToken();
}

ImageLoader::Limits timelineLimits() {
    ImageLoader::Limits limits;
    // 96 × 1024 × 1024 = 100,663,296 bytes of cache, and any single download may be at most 20
    // MiB.
    limits.cacheBytes = 96 * 1024 * 1024;
    limits.maxDownloadBytes = 20 * 1024 * 1024;
    limits.maxSide = 1024; // attachments are drawn up to 360 × 320, twice for HiDPI
    return limits;
}

} // namespace

const ServiceProvider<ImageLoader> timelineImageLoaderProvider([](ProviderContainer& c) {
    QPointer<TokenStorage> tokens(&c.read(tokenStorageProvider));
    return std::make_unique<ImageLoader>(
        c.config().apiBaseUrl, [tokens] { return storedToken(tokens); }, timelineLimits());
});

} // namespace velmio
