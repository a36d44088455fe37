#pragma once

#include <QCommandLineParser>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace velmio {
class ApiClient;
class MobileApiService;
class TokenStorage;
} // namespace velmio

namespace velmio::cli {

// A command line that does not fit the command: the tool prints it with the usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a command works with: its arguments and options, and the services.
class CliContext {
public:
    CliContext(const QCommandLineParser& parser, QStringList arguments, ApiClient& api,
               MobileApiService& service, TokenStorage& tokens);

    ApiClient& api() { return m_api; }
    MobileApiService& service() { return m_service; }
    TokenStorage& tokens() { return m_tokens; }

    const QStringList& arguments() const { return m_arguments; }
    // The argument at `index`, which must be there.
    QString argument(int index, const char* what) const;
    // The argument at `index` read as a decimal id.
    qint64 idArgument(int index, const char* what) const;
    // The arguments from `index` on.
    QStringList rest(int index) const { return m_arguments.mid(index); }

    bool isSet(const QString& option) const { return m_parser.isSet(option); }
    QString value(const QString& option) const { return m_parser.value(option); }
    QStringList values(const QString& option) const { return m_parser.values(option); }
    std::optional<qint64> idOption(const QString& option) const;

    // --tenant, else the stored tenant; fails when there is neither.
    QCoro::Task<QString> tenant();

    static qint64 toId(const QString& text, const QString& what);

private:
    const QCommandLineParser& m_parser;
    QStringList m_arguments;
    ApiClient& m_api;
    MobileApiService& m_service;
    TokenStorage& m_tokens;
};

} // namespace velmio::cli
