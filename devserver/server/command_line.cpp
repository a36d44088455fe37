#include "server/command_line.h"

#include <QDir>

namespace velmio::devserver {

namespace {

QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

CommandLine::CommandLine() {
    parser_.setApplicationDescription(QStringLiteral("Local Velmio chat service"));
    parser_.addHelpOption();
    parser_.addOptions({
        {QStringLiteral("port"), QStringLiteral("HTTP port; 0 picks a free one."),
         QStringLiteral("N"), QStringLiteral("0")},
        {QStringLiteral("data"), QStringLiteral("Data directory (attachments, settings)."),
         QStringLiteral("DIR")},
        {QStringLiteral("seed"), QStringLiteral("Seed data set: demo."), QStringLiteral("NAME")},
        {QStringLiteral("db"), QStringLiteral("SQLite file, or :memory:."), QStringLiteral("PATH")},
        {QStringLiteral("app-secret"),
         QStringLiteral("Realtime app secret (default: $VELMIO_REALTIME_APP_SECRET or a"
                        " development value)."),
         QStringLiteral("SECRET")},
        {QStringLiteral("exchange-attempts"),
         QStringLiteral("Failed code exchanges per client within 10 minutes before 429."),
         QStringLiteral("N")},
    });
}

std::optional<ServerOptions> CommandLine::parse(const QStringList& arguments, QString& error) {
    if (!parser_.parse(arguments)) {
        error = parser_.errorText();
        return std::nullopt;
    }
    ServerOptions options;
    bool ok = false;
    const uint port = parser_.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535) {
        error = QStringLiteral("--port must be a number from 0 to 65535");
        return std::nullopt;
    }
    options.port = static_cast<quint16>(port);
    options.dataDir = parser_.value(QStringLiteral("data"));
    if (options.dataDir.isEmpty()) {
        error = QStringLiteral("--data DIR is required");
        return std::nullopt;
    }
    options.dataDir = QDir(options.dataDir).absolutePath();
    options.databasePath = parser_.isSet(QStringLiteral("db"))
                               ? parser_.value(QStringLiteral("db"))
                               : QDir(options.dataDir).filePath(QStringLiteral("velmio.sqlite"));
    options.seed = parser_.value(QStringLiteral("seed"));
    if (!options.seed.isEmpty() && options.seed != QLatin1String("demo")) {
        error = QStringLiteral("--seed knows only: demo");
        return std::nullopt;
    }
    options.realtimeAppSecret =
        parser_.isSet(QStringLiteral("app-secret"))
            ? parser_.value(QStringLiteral("app-secret"))
            : envOr("VELMIO_REALTIME_APP_SECRET", options.realtimeAppSecret);
    if (parser_.isSet(QStringLiteral("exchange-attempts"))) {
        options.exchangeAttemptLimit =
            parser_.value(QStringLiteral("exchange-attempts")).toInt(&ok);
        if (!ok || options.exchangeAttemptLimit < 1) {
            error = QStringLiteral("--exchange-attempts must be a positive number");
            return std::nullopt;
        }
    }
    return options;
}

} // namespace velmio::devserver
