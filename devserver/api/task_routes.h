/*
 * A route group for a room's tasks that holds the shared ApiContext by reference. install hooks it
 * into a RouteTable. The three private handlers each take a request and its TenantCaller, and json
 * shapes one TaskRecord for an answer.
 */
#pragma once

#include "api/route_table.h"

namespace velmio::devserver {

struct TaskRecord;

// A room's tasks: list by status, create, change status.
class TaskRoutes : public RouteGroup {
public:
    explicit TaskRoutes(ApiContext& context)
        : context_(context) {}
    void install(RouteTable& table) override;

private:
    HttpReply list(HttpRequest& request, const TenantCaller& caller);
    HttpReply create(HttpRequest& request, const TenantCaller& caller);
    HttpReply update(HttpRequest& request, const TenantCaller& caller);
    QJsonObject json(const TaskRecord& task) const;

    ApiContext& context_;
};

} // namespace velmio::devserver
