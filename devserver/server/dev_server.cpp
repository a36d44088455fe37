/*
 * Wires the local service together and runs it. The constructor creates the database, the stores,
 * the context shared by the routes, the request pipeline and the HTTP front end, in an order where
 * each part's dependencies already exist, and then installs the route groups. start seeds when
 * asked and only then listens, so the first request already sees the seed data. Changes made
 * outside a request go through transact, which commits or rolls back as one unit and lets the
 * notifier's events out only after a commit.
 */
#include "server/dev_server.h"

#include "api/api_context.h"
#include "api/route_table.h"
#include "auth/channel_authorizer.h"
#include "auth/secrets.h"
#include "seed/demo_seed.h"
#include "server/http_frontend.h"
#include "server/log.h"
#include "server/request_pipeline.h"
#include "server/route_groups.h"
#include "store/database.h"
#include "store/store_error.h"
#include "store/stores.h"

#include <QDir>
#include <QTcpServer>

namespace velmio::devserver {

DevServer::DevServer(ServerOptions options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options)) {
    // mkpath also succeeds when the directory already exists; a failure throws before any file is
    // opened in it.
    if (!QDir().mkpath(options_.dataDir))
        throw StoreError(QStringLiteral("cannot create data directory ") + options_.dataDir);
    database_ = std::make_unique<Database>(options_.databasePath);
    stores_ = std::make_unique<Stores>(database_->sql());
    // With neither --app-secret nor the environment giving a secret, one is stored under
    // realtime_app_secret, so restarts on the same database file keep the same secret.
    if (options_.realtimeAppSecret.isEmpty()) {
        // No built-in key: anyone who knew it could sign their own subscriptions.
        options_.realtimeAppSecret = stores_->secrets.valueOrCreate(
            QStringLiteral("realtime_app_secret"), [] { return secrets::randomToken(32); });
    }
    // context_->baseUrl is set only in start, once the listening port is known.
    context_ = std::make_unique<ApiContext>(ApiContext{*stores_, clock_, notifier_, options_, {}});
    authorizer_ = std::make_unique<ChannelAuthorizer>(*stores_);
    pipeline_ = std::make_unique<RequestPipeline>(router_, *database_, notifier_);
    // The front end is owned through its QObject parent rather than a unique_ptr, so it is
    // destroyed together with this object.
    frontend_ = new HttpFrontend(*pipeline_, options_.http, this);
    installRoutes();
}

DevServer::~DevServer() = default;

void DevServer::installRoutes() {
    RouteTable table(router_, *context_);
    // The lambda reads signer_ each time it is called, so a signer set through setChannelSigner
    // after construction still reaches the routes.
    groups_ = makeRouteGroups(*context_, *authorizer_, [this] { return signer_; });
    for (const auto& group : groups_)
        group->install(table);
}

void DevServer::setEventPublisher(EventPublisher* publisher) {
    notifier_.setPublisher(publisher);
}

void DevServer::setChannelSigner(const ChannelSigner* signer) {
    signer_ = signer;
}

// Events gathered by the notifier during the change are discarded on rollback and flushed only
// after commit, so subscribers never hear of a change that was not stored.
void DevServer::transact(const std::function<void(ApiContext&)>& change) {
    database_->begin();
    try {
        change(*context_);
        database_->commit();
    } catch (...) {
        database_->rollback();
        notifier_.discard();
        throw;
    }
    notifier_.flush();
}

Stores& DevServer::stores() {
    return *stores_;
}

QUrl DevServer::baseUrl() const {
    return context_->baseUrl;
}

QUrl DevServer::start() {
    // A database file kept from an earlier run has its demo data already.
    if (options_.seed == QLatin1String("demo")) {
        DemoSeed seed(*context_);
        const bool present = seed.isPresent();
        // Seeding runs in its own transaction, so a failure part way leaves no partial demo data
        // behind.
        database_->begin();
        try {
            // A store kept from an older run may lack the demo pictures; they are added again.
            if (present)
                seed.addPictures();
            else
                seed.run();
            database_->commit();
        } catch (...) {
            database_->rollback();
            throw;
        }
        if (present)
            logLine(QStringLiteral("[devserver] demo data already present"));
    }
    // The server listens on loopback only, and a returned port of 0 counts as failure. With --port
    // 0 the port that was picked goes into the base URL.
    const quint16 port = frontend_->listen(QHostAddress::LocalHost, options_.port);
    if (port == 0)
        throw StoreError(QStringLiteral("cannot listen on port %1").arg(options_.port));
    context_->baseUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    logLine(QStringLiteral("[devserver] listening on ") + context_->baseUrl.toString());
    if (const auto& offer = options_.update) {
        logLine(QStringLiteral("[devserver] announcing version %1 at /downloads/%2 (%3 bytes, %4)")
                    .arg(offer->latest, offer->fileName)
                    .arg(offer->archive.size())
                    .arg(offer->signature.isEmpty() ? QStringLiteral("no signature")
                                                    : QStringLiteral("signed")));
    }
    return context_->baseUrl;
}

} // namespace velmio::devserver
