#pragma once

#include <QPointer>
#include <QString>

namespace velmio {

class RealtimeService;

// A caller's hold on one channel. A channel stays subscribed while any hold on it lives;
// the last one to go leaves it. Move-only; an empty (default or moved-from) handle holds
// nothing. A handle that outlives its service does nothing.
class RealtimeSubscription {
public:
    RealtimeSubscription() = default;
    ~RealtimeSubscription();
    RealtimeSubscription(RealtimeSubscription&& other) noexcept;
    RealtimeSubscription& operator=(RealtimeSubscription&& other) noexcept;
    RealtimeSubscription(const RealtimeSubscription&) = delete;
    RealtimeSubscription& operator=(const RealtimeSubscription&) = delete;

    const QString& channel() const { return m_channel; }
    bool isHolding() const { return !m_channel.isEmpty(); }
    // Gives the hold up now.
    void reset();

private:
    friend class RealtimeService;
    RealtimeSubscription(RealtimeService* service, QString channel);

    QPointer<RealtimeService> m_service;
    QString m_channel;
};

} // namespace velmio
