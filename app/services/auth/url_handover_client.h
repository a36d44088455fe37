#pragma once

#include "config/app_config.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velmio {

// The sending end of the URL hand-over, used by `velmio URL` when the browser starts it
// with one of our redirects.
class UrlHandoverClient {
public:
    // True once the program listening under `name` acknowledged the URL.
    static QCoro::Task<bool> send(QString name, QUrl url,
                                  std::chrono::milliseconds bound = std::chrono::seconds(3));

    // The redirect among the program's arguments: a URL whose scheme is the application
    // identifier or the identifier followed by ".logout".
    static std::optional<QUrl> redirectArgument(const QStringList& arguments,
                                                const AppConfig& config);

    // For the program's main(): when started with a redirect, hands it over without
    // opening a window and gives the exit code; nothing otherwise.
    static std::optional<int> forwardFromArguments(int argc, char** argv);
};

} // namespace velmio
