/*
 * Builds the process-wide picture loader with a token callback. It adds a disk cache only when a
 * cache folder is configured, and registers the loader as the shared one before handing ownership
 * to the container.
 */
#include "providers/media_providers.h"

#include "providers/service_providers.h"
#include "services/auth/token_storage.h"
#include "services/media/image_loader.h"
#include "services/media/picture_disk_cache.h"

#include <QPointer>

namespace velmio {

namespace {

QCoro::Task<std::optional<QString>> storedToken(QPointer<TokenStorage> tokens) {
    if (!tokens)
        co_return std::nullopt;
    co_return co_await tokens->readToken();
}

} // namespace

const ServiceProvider<ImageLoader> imageLoaderProvider([](ProviderContainer& c) {
    QPointer<TokenStorage> tokens(&c.read(tokenStorageProvider));
    auto loader = std::make_unique<ImageLoader>(c.config().apiBaseUrl,
                                                [tokens] { return storedToken(tokens); });
    // An empty folder setting leaves the loader with its memory cache only.
    if (!c.config().pictureCacheFolder.isEmpty())
        loader->setDiskCache(std::make_shared<PictureDiskCache>(c.config().pictureCacheFolder));
    // Registered as a raw pointer while the container keeps ownership.
    ImageLoader::setShared(loader.get());
    return loader;
});

} // namespace velmio
