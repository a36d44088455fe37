#pragma once

#include <QByteArray>

namespace velmio::bench {

// A timeline page as the server sends it: 50 messages with authors, attachments,
// reactions, link previews, quotes, mentions and one poll, as compact JSON.
QByteArray messagePageSample();

} // namespace velmio::bench
