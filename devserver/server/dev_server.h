#pragma once

#include "events/change_notifier.h"
#include "server/clock.h"
#include "server/router.h"
#include "server/server_options.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace velmio::devserver {

class ChannelAuthorizer;
class ChannelSigner;
class Database;
class EventPublisher;
class HttpFrontend;
class RequestPipeline;
class RouteGroup;
struct ApiContext;
struct Stores;

// The local chat service: store, REST interface, identity provider and incoming webhooks
// on one origin. The realtime side plugs in through EventPublisher and ChannelSigner.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(ServerOptions options, QObject* parent = nullptr);
    ~DevServer() override;

    void setEventPublisher(EventPublisher* publisher);
    // Signs channel subscriptions once the realtime side is wired in; without one the
    // channel authorisation answers 403.
    void setChannelSigner(const ChannelSigner* signer);

    // Seeds (when asked), listens on 127.0.0.1 and returns the base URL. Throws on failure.
    QUrl start();
    QUrl baseUrl() const;

    // Runs a change from outside any request (the demo activity) in one transaction, as a
    // request would: its events go out once it commits. Rethrows what the change throws.
    void transact(const std::function<void(ApiContext&)>& change);

    Stores& stores();
    Clock& clock() { return clock_; }
    const ServerOptions& options() const { return options_; }
    const ChannelAuthorizer& channelAuthorizer() const { return *authorizer_; }

private:
    void installRoutes();

    ServerOptions options_;
    Clock clock_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Stores> stores_;
    ChangeNotifier notifier_;
    std::unique_ptr<ApiContext> context_;
    std::unique_ptr<ChannelAuthorizer> authorizer_;
    const ChannelSigner* signer_ = nullptr;
    Router router_;
    std::unique_ptr<RequestPipeline> pipeline_;
    HttpFrontend* frontend_ = nullptr;
    std::vector<std::unique_ptr<RouteGroup>> groups_;
};

} // namespace velmio::devserver
