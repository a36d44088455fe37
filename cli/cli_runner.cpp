/*
 * Runs one invocation from start to end: it registers the commands, parses the command line with
 * the global options plus every command's options, finds the command and the configuration, then
 * builds the token storage, API client and service that the command's context refers to. The
 * command runs as a coroutine started inside run(); the event loop is entered only if that
 * coroutine has not already finished, and the coroutine ends the loop with the exit code. Errors
 * map to exit codes by type: usage problems give 2, API and other failures 1.
 */
#include "cli_runner.h"

#include "cli_context.h"
#include "command_registry.h"
#include "commands/commands.h"
#include "config/app_config.h"
#include "services/api/api_client.h"
#include "services/api/api_error.h"
#include "services/api/mobile_api_service.h"
#include "services/auth/token_storage.h"
#include "terminal_output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>

#include <stdexcept>

namespace velmio::cli {

namespace {

const QString apiBaseOption = QStringLiteral("api-base");
const QString tokenOption = QStringLiteral("token");
const QString tenantOption = QStringLiteral("tenant");

// Only objects and arrays are printed; an undefined or scalar result prints nothing, which
// presence uses to stay silent.
void printResult(const QJsonValue& value) {
    if (value.isObject())
        printJson(QJsonDocument(value.toObject()), QJsonDocument::Indented);
    else if (value.isArray())
        printJson(QJsonDocument(value.toArray()), QJsonDocument::Indented);
}

// The build's configuration with the command line's API base, or an error text.
std::optional<AppConfig> configFrom(const QCommandLineParser& parser, QString& error) {
    AppConfig config = AppConfig::fromBuild();
    if (parser.isSet(apiBaseOption)) {
        // StrictMode leaves malformed text invalid instead of repairing it, so the checks below
        // reject it; a value with no scheme or no host is refused too.
        config.apiBaseUrl = QUrl(parser.value(apiBaseOption), QUrl::StrictMode);
        const QString scheme = config.apiBaseUrl.scheme();
        if (!config.apiBaseUrl.isValid() || config.apiBaseUrl.host().isEmpty() ||
            (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
            error = QStringLiteral("--api-base must be an http(s) URL");
            return std::nullopt;
        }
    }
    // The build's own checks also run on an accepted --api-base, so the override cannot skip them.
    error = config.validationError();
    if (!error.isEmpty())
        return std::nullopt;
    return config;
}

std::string noKeyringLine(const QString& error) {
    return QStringLiteral("no keyring: velmio-cli keeps its session in the Secret Service "
                          "(%1); start one (for instance gnome-keyring) or pass --token TOKEN")
        .arg(error)
        .toStdString();
}

QString rejectedLine(bool tokenGiven) {
    return tokenGiven ? QStringLiteral("the server rejected the token (HTTP 401)")
                      : QStringLiteral("the session has ended (HTTP 401): run `velmio-cli login` "
                                       "again");
}

} // namespace

int CliRunner::run() {
    CommandRegistry registry;
    registerCommands(registry);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Headless Velmio client. Prints results as JSON on stdout and log lines on "
                       "stderr.\n\n") +
        registry.helpText());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {apiBaseOption, QStringLiteral("Server base URL (default: the build's)."),
         QStringLiteral("URL")},
        {tokenOption, QStringLiteral("API token (default: the stored one)."),
         QStringLiteral("TOKEN")},
        {tenantOption, QStringLiteral("Tenant code (default: the stored one)."),
         QStringLiteral("CODE")},
    });
    // Every command's options go into this one parser, because they must be known before the
    // command name is read.
    parser.addOptions(registry.allOptions());
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("One of the commands above."),
                                 QStringLiteral("COMMAND [ARGS…]"));
    // process() ends the application by itself on --help, --version or an unknown option.
    parser.process(m_application);

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty()) {
        printError(parser.helpText());
        return 2;
    }
    const Command* command = registry.find(positional.first());
    if (!command) {
        printError(QStringLiteral("unknown command: ") + positional.first());
        return 2;
    }
    QString configError;
    const std::optional<AppConfig> config = configFrom(parser, configError);
    if (!config) {
        printError(configError);
        return 2;
    }

    TokenStorage tokens(*config);
    // Without a keyring the tool cannot keep a session between runs: it says so in one
    // line instead of falling back to memory quietly.
    std::optional<QString> keyringFailure;
    // Only the first reported error is kept; the lambda refers to keyringFailure, which lives as
    // long as tokens in this scope.
    tokens.setFailureReporter([&keyringFailure](const QString&, const QString& error) {
        if (!keyringFailure)
            keyringFailure = error;
    });
    const bool tokenGiven = parser.isSet(tokenOption);
    // With --token the override is set, and the coroutine below does not read the stored token.
    ApiClient api(*config, &tokens);
    if (tokenGiven)
        api.setTokenOverride(parser.value(tokenOption));
    MobileApiService service(&api);
    CliContext context(parser, positional.mid(1), api, service, tokens);

    int exitCode = 0;
    bool done = false;
    // The lambda captures locals by reference; they stay valid because run() only returns after
    // the coroutine has set done or ended the event loop.
    auto execute = [&]() -> QCoro::Task<> {
        try {
            std::optional<QString> stored;
            if (!tokenGiven)
                stored = co_await tokens.readToken();
            // Checked after the read, since the reporter is called during storage access; with
            // --token there is no read here, so a failure can only show up later.
            if (keyringFailure)
                throw std::runtime_error(noKeyringLine(*keyringFailure));
            // Commands with needsSession false skip this check and can start with no token.
            if (command->needsSession && !tokenGiven && (!stored || stored->isEmpty()))
                throw std::runtime_error("not signed in: run `velmio-cli login` first");
            printResult(co_await command->run(context));
        } catch (const UsageError& error) {
            printError(QString::fromUtf8(error.what()));
            printError(
                QStringLiteral("usage: velmio-cli %1 %2").arg(command->name, command->usage));
            exitCode = 2;
        } catch (const ApiError& error) {
            // A 401 is worded by where the token came from: a rejected --token, or an ended stored
            // session.
            printError(error.status() == 401 ? rejectedLine(tokenGiven)
                                             : QString::fromUtf8(error.what()));
            exitCode = 1;
        } catch (const std::exception& error) {
            printError(QString::fromUtf8(error.what()));
            exitCode = 1;
        }
        // Checked only when nothing else failed, so an earlier error message is not followed by
        // this one as well.
        if (exitCode == 0 && keyringFailure) { // a later write that did not reach the keyring
            printError(QString::fromStdString(noKeyringLine(*keyringFailure)));
            exitCode = 1;
        }
        done = true;
        // exit() does nothing while the loop is not running, which is why done is recorded: run()
        // skips exec() when the coroutine finished without suspending.
        QCoreApplication::exit(exitCode);
    };
    auto task = execute();
    if (!done)
        QCoreApplication::exec();
    return exitCode;
}

} // namespace velmio::cli
