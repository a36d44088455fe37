#pragma once

#include "server/server_options.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace velmio::devserver {

// The command line: --port N --data DIR [--seed demo] [--db PATH|:memory:] and the
// settings of ServerOptions. Other components add their options to the same parser
// (addOptions) before it runs.
class CommandLine {
public:
    CommandLine();

    QCommandLineParser& parser() { return parser_; }
    // Parses; on an error returns none and fills `error`.
    std::optional<ServerOptions> parse(const QStringList& arguments, QString& error);

private:
    QCommandLineParser parser_;
};

} // namespace velmio::devserver
