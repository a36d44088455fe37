#include "providers/host_channels.h"

#include <chrono>

namespace velmio {

namespace {
// The installer answers only once the user has typed the password and the copy is done.
constexpr std::chrono::hours installerAnswerBound{1};
} // namespace

HostChannels::HostChannels(const AppConfig& config, ChannelMessenger* messenger)
    : dock(config.channelName(QStringLiteral("/dock")), messenger, ChannelSide::Library)
    , notify(config.channelName(QStringLiteral("/notify")), messenger, ChannelSide::Library)
    , updater(config.channelName(QStringLiteral("/updater")), messenger, ChannelSide::Library,
              installerAnswerBound) {}

const ServiceProvider<HostChannels> hostChannelsProvider([](ProviderContainer& c) {
    return std::make_unique<HostChannels>(c.config(), nullptr);
});

} // namespace velmio
