/*
 * Bundles one instance of each store, all built on the same Sql. Every store therefore works on
 * one connection and inside whatever transaction is open on it. The stores shown keep a reference
 * to that Sql, so it must outlive this object. Members are built in declaration order, which the
 * initializer list follows.
 */
#pragma once

#include "store/attachment_store.h"
#include "store/message_store.h"
#include "store/poll_store.h"
#include "store/reaction_store.h"
#include "store/room_store.h"
#include "store/server_secret_store.h"
#include "store/settings_store.h"
#include "store/task_store.h"
#include "store/tenant_store.h"
#include "store/token_store.h"
#include "store/user_store.h"
#include "store/webhook_store.h"

namespace velmio::devserver {

// The data access objects over the one connection, one per table family.
struct Stores {
    explicit Stores(Sql& sql)
        : users(sql)
        , tenants(sql)
        , rooms(sql)
        , messages(sql)
        , attachments(sql)
        , reactions(sql)
        , polls(sql)
        , tasks(sql)
        , webhooks(sql)
        , settings(sql)
        , tokens(sql)
        , secrets(sql) {}

    UserStore users;
    TenantStore tenants;
    RoomStore rooms;
    MessageStore messages;
    AttachmentStore attachments;
    ReactionStore reactions;
    PollStore polls;
    TaskStore tasks;
    WebhookStore webhooks;
    SettingsStore settings;
    TokenStore tokens;
    ServerSecretStore secrets;
};

} // namespace velmio::devserver
