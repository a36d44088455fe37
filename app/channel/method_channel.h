#pragma once

#include "channel/channel_messenger.h"

#include <QCoroTask>
#include <QPointer>

#include <chrono>

namespace velmio {

// A named channel seen from one side. `invokeMethod` calls the other side;
// `setMethodCallHandler` answers calls from it.
class MethodChannel {
public:
    static constexpr std::chrono::milliseconds defaultAnswerBound{10'000};

    MethodChannel(QString name, ChannelMessenger* messenger, ChannelSide self,
                  std::chrono::milliseconds answerBound = defaultAnswerBound);

    const QString& name() const { return m_name; }

    // Answers a value, or throws ChannelError: Failed (the peer's error),
    // NotImplemented, or NoAnswer when nothing came back within the bound.
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {}) const;

    // Sends a call without waiting for its answer.
    void notify(const QString& method, const QVariant& arguments = {}) const;

    void setMethodCallHandler(MethodHandler handler) const;

private:
    ChannelSide peer() const;

    QString m_name;
    QPointer<ChannelMessenger> m_messenger;
    ChannelSide m_self;
    std::chrono::milliseconds m_answerBound;
};

} // namespace velmio
