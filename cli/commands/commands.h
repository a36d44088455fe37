#pragma once

namespace velmio::cli {

class CommandRegistry;

// Each group of commands lives in its own file and adds itself here.
void registerAccountCommands(CommandRegistry& registry);
void registerRoomCommands(CommandRegistry& registry);
void registerMessageCommands(CommandRegistry& registry);
void registerRoomToolCommands(CommandRegistry& registry);
void registerLoginCommand(CommandRegistry& registry);
void registerLogoutCommand(CommandRegistry& registry);
void registerWatchCommand(CommandRegistry& registry);
void registerTypeCommand(CommandRegistry& registry);

// All of them, in the order of the help text.
void registerCommands(CommandRegistry& registry);

} // namespace velmio::cli
