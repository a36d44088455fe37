/*
 * Provides shared fixtures for the real-time tests: a fake channel authoriser whose answer depends
 * on a switchable mode, a configuration that points at a loopback server on a given port, and
 * shortened timings. The authoriser keeps its mode and the list of calls in one heap State. The
 * callable returned by request() and the test holding the FakeChannelAuth therefore read and
 * change the same record.
 */
#pragma once

#include "config/app_config.h"
#include "services/realtime/realtime_channel_auth.h"
#include "services/realtime/realtime_timings.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QList>

#include <memory>
#include <stdexcept>

namespace velmio::test {

// Stands in for the server's channel authorisation and records what was asked.
struct FakeChannelAuth {
    // Grant answers with an auth string, NoToken with no value, and Fail by throwing. Unexpected
    // answers with an auth field that is a number instead of a string.
    enum class Mode { Grant, NoToken, Fail, Unexpected };
    struct Call {
        QString socketId;
        QString channel;
    };
    struct State {
        Mode mode = Mode::Grant;
        QList<Call> calls;
    };
    // Assigning a fresh FakeChannelAuth gives a new record, and callables made before that keep
    // the old one.
    std::shared_ptr<State> state = std::make_shared<State>();

    ChannelAuthRequest request() const {
        return [s = state](QString socketId, QString channel) {
            return answer(s, std::move(socketId), std::move(channel));
        };
    }

    static QCoro::Task<std::optional<QJsonValue>> answer(std::shared_ptr<State> s, QString socketId,
                                                         QString channel) {
        // The call is recorded before the pause, so it counts even in the modes that fail.
        s->calls.append({socketId, channel});
        co_await QCoro::sleepFor(std::chrono::milliseconds(1)); // answers come later
        switch (s->mode) {
        case Mode::NoToken:
            co_return std::nullopt;
        case Mode::Fail:
            throw std::runtime_error("HTTP 403");
        case Mode::Unexpected:
            co_return QJsonValue(QJsonObject{{QStringLiteral("auth"), 5}});
        case Mode::Grant:
            break;
        }
        // For private-room.5 the auth is key:sig-private-room.5. Channels starting with presence-
        // also get channel_data with user_id 12.
        QJsonObject body{{QStringLiteral("auth"), QStringLiteral("key:sig-") + channel}};
        if (channel.startsWith(QLatin1String("presence-")))
            body.insert(QStringLiteral("channel_data"),
                        QJsonObject{{QStringLiteral("user_id"), 12}});
        co_return QJsonValue(body);
    }
};

inline AppConfig realtimeConfig(quint16 port) {
    AppConfig config;
    config.realtimeScheme = QStringLiteral("ws");
    config.realtimeHost = QStringLiteral("127.0.0.1");
    config.realtimePort = port;
    config.realtimeAppKey = QStringLiteral("0123456789abcdef0123456789abcdef");
    config.realtimeClientName = QStringLiteral("velmio-desktop");
    return config;
}

// Short intervals so nothing in a test waits for seconds.
inline RealtimeTimings fastTimings() {
    using std::chrono::milliseconds;
    RealtimeTimings timings;
    timings.greetingTimeout = milliseconds(400);
    // Long enough that no ping appears unless a test shortens it.
    timings.pingInterval = milliseconds(60'000);
    timings.reconnectDelay = milliseconds(150);
    timings.statusDelay = milliseconds(20);
    timings.typingRecheck = milliseconds(100);
    return timings;
}

} // namespace velmio::test
