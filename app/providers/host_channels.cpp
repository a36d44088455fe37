#include "providers/host_channels.h"

namespace velmio {

HostChannels::HostChannels(const AppConfig& config, ChannelMessenger* messenger)
    : dock(config.channelName(QStringLiteral("/dock")), messenger, ChannelSide::Library)
    , notify(config.channelName(QStringLiteral("/notify")), messenger, ChannelSide::Library)
    , updater(config.channelName(QStringLiteral("/updater")), messenger, ChannelSide::Library) {}

const ServiceProvider<HostChannels> hostChannelsProvider([](ProviderContainer& c) {
    return std::make_unique<HostChannels>(c.config(), nullptr);
});

} // namespace velmio
