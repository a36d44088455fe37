#pragma once

#include "models/chat_message.h"

namespace velmio::bench {

// Message `id` of a realistic mix: Japanese and emoji text, Markdown (lists, code, tables,
// quotes, links), quoted replies, pictures and files, polls and reactions.
ChatMessage sampleMessage(qint64 id);

} // namespace velmio::bench
