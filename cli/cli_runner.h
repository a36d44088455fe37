#pragma once

class QCoreApplication;

namespace velmio::cli {

// Parses the command line, builds the services, runs one command and prints its result.
// Exit status: 0 on success, 1 when the command failed, 2 for a wrong command line.
class CliRunner {
public:
    explicit CliRunner(QCoreApplication& application)
        : m_application(application) {}

    int run();

private:
    QCoreApplication& m_application;
};

} // namespace velmio::cli
