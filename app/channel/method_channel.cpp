/*
 * Lets one side of a named channel call the other through a ChannelMessenger and await the answer.
 * invokeMethod sends the call with a callback that fills a PendingAnswer and emits its signal; the
 * coroutine waits on that signal within the bound and turns the result into a value or a
 * ChannelError. notify sends with no callback, and setMethodCallHandler registers this side's
 * handler on the same messenger.
 */
#include "channel/method_channel.h"

#include <QCoroSignal>

#include <memory>

namespace velmio {

namespace {

// Carries one answer from the messenger's callback into the waiting coroutine.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    // Written just before answered is emitted, and read only after the wait has seen that signal.
    MethodResult result;
Q_SIGNALS:
    void answered();
};

} // namespace

MethodChannel::MethodChannel(QString name, ChannelMessenger* messenger, ChannelSide self,
                             std::chrono::milliseconds answerBound)
    : m_name(std::move(name))
    , m_messenger(messenger)
    , m_self(self)
    , m_answerBound(answerBound) {}

ChannelSide MethodChannel::peer() const {
    return m_self == ChannelSide::Host ? ChannelSide::Library : ChannelSide::Host;
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    // Copied before suspending; after the wait only locals are read, never this object's members.
    const QString channel = m_name;
    const auto bound = m_answerBound;
    // Without a messenger (a library running without its host) nobody can answer.
    if (!m_messenger)
        throw ChannelError(ChannelError::Kind::NoAnswer, QStringLiteral("NO_ANSWER"),
                           QStringLiteral("no host for ") + channel +
                               QStringLiteral(" to answer ") + method);
    auto pending = std::make_unique<PendingAnswer>();
    // An answer that arrives after a timeout finds pending destroyed, and this guard turns it into
    // a no-op.
    QPointer<PendingAnswer> target(pending.get());
    m_messenger->send(peer(), channel, MethodCall{method, std::move(arguments)},
                      [target](MethodResult result) {
                          if (!target)
                              return;
                          target->result = std::move(result);
                          Q_EMIT target->answered();
                      });
    // An empty result means the bound passed first, which is also what happens when the peer has
    // no handler or never replies; the default bound is 10 s.
    const auto arrived = co_await qCoro(pending.get(), &PendingAnswer::answered, bound);
    if (!arrived.has_value()) {
        throw ChannelError(ChannelError::Kind::NoAnswer, QStringLiteral("NO_ANSWER"),
                           QStringLiteral("no answer on ") + channel + QStringLiteral(" for ") +
                               method);
    }
    const MethodResult& result = pending->result;
    switch (result.kind()) {
    case MethodResult::Kind::Success:
        co_return result.value();
    case MethodResult::Kind::NotImplemented:
        throw ChannelError(ChannelError::Kind::NotImplemented, QStringLiteral("NOT_IMPLEMENTED"),
                           QStringLiteral("method not implemented: ") + method);
    case MethodResult::Kind::Error:
        break;
    }
    throw ChannelError(ChannelError::Kind::Failed, result.code(), result.message(),
                       result.details());
}

void MethodChannel::notify(const QString& method, const QVariant& arguments) const {
    if (m_messenger)
        m_messenger->send(peer(), m_name, MethodCall{method, arguments}, {});
}

void MethodChannel::setMethodCallHandler(MethodHandler handler) const {
    if (m_messenger)
        m_messenger->setHandler(m_self, m_name, std::move(handler));
}

} // namespace velmio

#include "method_channel.moc"
