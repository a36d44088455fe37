/*
 * Gives a command its positional arguments and options, with checks that throw UsageError, which
 * the runner prints together with the command's usage and answers with exit status 2.
 */
#include "cli_context.h"

#include "services/auth/token_storage.h"

namespace velmio::cli {

CliContext::CliContext(const QCommandLineParser& parser, QStringList arguments, ApiClient& api,
                       MobileApiService& service, TokenStorage& tokens)
    : m_parser(parser)
    , m_arguments(std::move(arguments))
    , m_api(api)
    , m_service(service)
    , m_tokens(tokens) {}

QString CliContext::argument(int index, const char* what) const {
    // Indexes count from the first argument after the command name, because the runner passes the
    // positionals without it.
    if (index >= m_arguments.size())
        throw UsageError(std::string("missing ") + what);
    return m_arguments.at(index);
}

qint64 CliContext::toId(const QString& text, const QString& what) {
    bool ok = false;
    // Text that is not a base-10 integer fails here, as does empty text or a value beyond the
    // qint64 range.
    const qint64 id = text.toLongLong(&ok);
    if (!ok)
        throw UsageError(QStringLiteral("%1 must be an integer: %2").arg(what, text).toStdString());
    return id;
}

qint64 CliContext::idArgument(int index, const char* what) const {
    return toId(argument(index, what), QString::fromLatin1(what));
}

std::optional<qint64> CliContext::idOption(const QString& option) const {
    if (!m_parser.isSet(option))
        return std::nullopt;
    return toId(m_parser.value(option), QStringLiteral("--") + option);
}

QCoro::Task<QString> CliContext::tenant() {
    // An explicit --tenant is used as given, even when empty; only the stored value is checked for
    // emptiness.
    if (m_parser.isSet(QStringLiteral("tenant")))
        co_return m_parser.value(QStringLiteral("tenant"));
    const std::optional<QString> stored = co_await m_tokens.readTenant();
    if (!stored || stored->isEmpty())
        throw UsageError("no tenant: pass --tenant CODE");
    co_return *stored;
}

} // namespace velmio::cli
