/*
 * Builds the service's command-line parser and turns the parsed arguments into ServerOptions. The
 * constructor registers the options on parser_, and other components may add theirs to the same
 * parser before parse runs. parse checks the values in a fixed order and stops at the first bad
 * one, returning none with a message in `error`. The helpers overwrite a field only when its
 * option is set, so an option left out keeps the value a default-constructed ServerOptions gives
 * it. The update announcement is read last, through UpdateOffer::load, and only when an archive
 * path is given.
 */
#include "server/command_line.h"

#include <QDir>

namespace velmio::devserver {

namespace {

// An unset variable and an empty one are treated alike: both give `fallback`.
QString envOr(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

// Only --port has a default value ("0"), so its value always converts when the option is left out;
// the other options read as empty unless given.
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
         QStringLiteral("Realtime app secret (default: $VELMIO_REALTIME_APP_SECRET, else one"
                        " generated and kept in the database)."),
         QStringLiteral("SECRET")},
        {QStringLiteral("exchange-attempts"),
         QStringLiteral("Failed exchanges of one code within 10 minutes before 429."),
         QStringLiteral("N")},
        {QStringLiteral("sign-in-attempts"),
         QStringLiteral("Failed sign-ins per account within 10 minutes before 429."),
         QStringLiteral("N")},
        {QStringLiteral("sign-in-address-attempts"),
         QStringLiteral("Failed sign-ins per client address within 10 minutes before 429"
                        " (default: not counted; on loopback every client shares one address)."),
         QStringLiteral("N")},
        {QStringLiteral("max-connections"),
         QStringLiteral("Open HTTP connections at once; more get 503 (default 128)."),
         QStringLiteral("N")},
        {QStringLiteral("max-connections-per-address"),
         QStringLiteral("Open HTTP connections from one client address (default 64)."),
         QStringLiteral("N")},
        {QStringLiteral("max-body-memory"),
         QStringLiteral("MiB that request bodies being read may take together; a body over"
                        " it gets 503 before it is read (default 64)."),
         QStringLiteral("MIB")},
        {QStringLiteral("idle-timeout-ms"),
         QStringLiteral("Close an HTTP connection idle between requests after this."),
         QStringLiteral("MS")},
        {QStringLiteral("request-timeout-ms"),
         QStringLiteral("A request must arrive whole within this, or gets 408."),
         QStringLiteral("MS")},
        {QStringLiteral("update-archive"),
         QStringLiteral("Announce this client archive as the latest version and serve it at"
                        " /downloads/<its file name>."),
         QStringLiteral("PATH")},
        {QStringLiteral("update-version"),
         QStringLiteral("The announced latest version (X.Y.Z+N); needed with --update-archive."),
         QStringLiteral("TEXT")},
        {QStringLiteral("update-minimum"),
         QStringLiteral("The announced minimum version (default 0.0.0+0)."),
         QStringLiteral("TEXT")},
        {QStringLiteral("update-signing-key"),
         QStringLiteral("Ed25519 private key (PEM) that signs the archive at start; its"
                        " signature is served at the archive's address + .sig."),
         QStringLiteral("PEM")},
    });
}

namespace {

// A positive whole number option; keeps `target` when the option is absent.
bool readPositive(const QCommandLineParser& parser, const QString& name, int& target,
                  QString& error) {
    // An absent option leaves `target` untouched, so the caller's default survives.
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toInt fails on letters or on values beyond int range, and zero and negatives are refused
    // just below, so "--max-connections 0" fails with a message that names the option.
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 1) {
        error = QStringLiteral("--%1 must be a positive number").arg(name);
        return false;
    }
    target = value;
    return true;
}

// --max-body-memory in MiB, kept in bytes.
bool readBodyMemory(const QCommandLineParser& parser, qint64& target, QString& error) {
    // Works in whole MiB: the byte value is shifted down (64 MiB = 67108864 bytes gives 64),
    // passed through readPositive and shifted back. A default that is a whole number of MiB
    // round-trips unchanged, and "--max-body-memory 8" gives 8 << 20 = 8388608 bytes.
    int mebibytes = static_cast<int>(target >> 20);
    if (!readPositive(parser, QStringLiteral("max-body-memory"), mebibytes, error))
        return false;
    target = qint64{mebibytes} << 20;
    return true;
}

// The announced update, when --update-archive is given; false (with `error`) on a bad one.
bool readUpdateOffer(const QCommandLineParser& parser, std::optional<UpdateOffer>& target,
                     QString& error) {
    // An empty --update-archive counts as not given, the same as leaving it out.
    const QString archive = parser.value(QStringLiteral("update-archive"));
    const bool announces = !archive.isEmpty();
    // The three companion options are refused on their own, so one given without an archive is an
    // error rather than being ignored.
    for (const char* name : {"update-version", "update-minimum", "update-signing-key"}) {
        if (!announces && parser.isSet(QLatin1String(name))) {
            error = QStringLiteral("--%1 needs --update-archive").arg(QLatin1String(name));
            return false;
        }
    }
    if (!announces)
        return true;
    // The other three values go to UpdateOffer::load as text, empty when absent, along with
    // `error`. An empty optional result becomes false.
    target = UpdateOffer::load(archive, parser.value(QStringLiteral("update-version")),
                               parser.value(QStringLiteral("update-minimum")),
                               parser.value(QStringLiteral("update-signing-key")), error);
    return target.has_value();
}

} // namespace

// The first failure wins, so a bad --port is reported even when --data is also missing.
std::optional<ServerOptions> CommandLine::parse(const QStringList& arguments, QString& error) {
    if (!parser_.parse(arguments)) {
        error = parser_.errorText();
        return std::nullopt;
    }
    ServerOptions options;
    bool ok = false;
    // The value always exists because --port defaults to "0". Zero is kept, and the listener then
    // picks a free port.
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
    // Made absolute so that paths built from it, such as the default database file, do not depend
    // on the working directory.
    options.dataDir = QDir(options.dataDir).absolutePath();
    // --db is taken as given, ":memory:" included. Without it, the database is velmio.sqlite
    // inside the data directory.
    options.databasePath = parser_.isSet(QStringLiteral("db"))
                               ? parser_.value(QStringLiteral("db"))
                               : QDir(options.dataDir).filePath(QStringLiteral("velmio.sqlite"));
    options.seed = parser_.value(QStringLiteral("seed"));
    // An absent --seed leaves seed empty, which means no seeding; any name other than demo is
    // refused.
    if (!options.seed.isEmpty() && options.seed != QLatin1String("demo")) {
        error = QStringLiteral("--seed knows only: demo");
        return std::nullopt;
    }
    // The command line comes first, then the environment variable, then whatever realtimeAppSecret
    // already held. If the result is still empty, DevServer generates a secret and keeps it in the
    // database.
    options.realtimeAppSecret =
        parser_.isSet(QStringLiteral("app-secret"))
            ? parser_.value(QStringLiteral("app-secret"))
            : envOr("VELMIO_REALTIME_APP_SECRET", options.realtimeAppSecret);
    // The || chain stops at the first helper that returns false, which leaves that helper's
    // message in `error`.
    if (!readPositive(parser_, QStringLiteral("exchange-attempts"), options.exchangeAttemptLimit,
                      error) ||
        !readPositive(parser_, QStringLiteral("sign-in-attempts"), options.signInAttemptLimit,
                      error) ||
        !readPositive(parser_, QStringLiteral("sign-in-address-attempts"),
                      options.signInAddressAttemptLimit, error) ||
        !readPositive(parser_, QStringLiteral("max-connections"), options.http.maxConnections,
                      error) ||
        !readPositive(parser_, QStringLiteral("max-connections-per-address"),
                      options.http.maxConnectionsPerAddress, error) ||
        !readBodyMemory(parser_, options.http.maxBodyMemoryBytes, error) ||
        !readPositive(parser_, QStringLiteral("idle-timeout-ms"), options.http.idleTimeoutMs,
                      error) ||
        !readPositive(parser_, QStringLiteral("request-timeout-ms"), options.http.requestTimeoutMs,
                      error) ||
        !readUpdateOffer(parser_, options.update, error))
        return std::nullopt;
    return options;
}

} // namespace velmio::devserver
