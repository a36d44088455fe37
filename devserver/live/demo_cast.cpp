/*
 * Builds the demo cast from the seeded accounts and posts messages in their name. users looks up
 * each seeded address in the stores, skips any that are absent, and collects the avatar address
 * and the group and direct rooms of every tenant each user belongs to. post runs inside a server
 * transaction and goes through MessagePoster, so the message is stored and announced as a REST
 * post would be.
 */
#include "live/demo_cast.h"

#include "api/api_context.h"
#include "api/asset_routes.h"
#include "api/message_poster.h"
#include "api/room_views.h"
#include "server/dev_server.h"
#include "server/log.h"
#include "store/stores.h"

#include <exception>

namespace velmio::devserver {

namespace {

// The accounts of the demo seed (`--seed demo`).
const char* const demoEmails[] = {"alice@velmio.test", "bob@velmio.test",  "carol@velmio.test",
                                  "dave@velmio.test",  "erin@velmio.test", "frank@velmio.test"};

} // namespace

QList<DemoActivity::User> DemoCast::users() const {
    Stores& stores = m_server.stores();
    QList<DemoActivity::User> users;
    for (const char* email : demoEmails) {
        const auto user = stores.users.byEmail(QString::fromLatin1(email));
        if (!user)
            continue;
        const QString picture = AssetRoutes::avatarPath(*user);
        DemoActivity::User actor{user->id,
                                 user->name,
                                 picture.isEmpty() ? QString()
                                                   : m_server.baseUrl().toString() + picture,
                                 {}};
        for (const TenantMembership& membership : stores.tenants.tenantsOf(user->id)) {
            const qint64 tenantId = membership.tenant.id;
            for (const qint64 roomId : stores.rooms.groupIdsFor(tenantId, user->id) +
                                           stores.rooms.dmIdsFor(tenantId, user->id)) {
                const auto room = stores.rooms.byId(roomId);
                // Self-DMs are left out, and a room id that no longer resolves is skipped.
                if (room && !room->isSelfDm)
                    actor.roomIds.append(roomId);
            }
        }
        users.append(actor);
    }
    return users;
}

void DemoCast::post(qint64 userId, qint64 roomId, const QString& body) {
    try {
        m_server.transact([&](ApiContext& context) {
            const auto room = context.stores.rooms.byId(roomId);
            // A vanished room or a user who is no longer a member makes the post do nothing,
            // because the cast's rooms were read once at start.
            if (!room || !context.stores.rooms.membership(roomId, userId))
                return;
            MessageRecord message;
            message.roomId = roomId;
            message.userId = userId;
            message.body = body;
            MessagePoster poster(context);
            poster.insert(message);
            poster.announce(*room, message.id);
        });
    } catch (const std::exception& error) {
        logLine(QStringLiteral("[devserver] demo post failed: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace velmio::devserver
