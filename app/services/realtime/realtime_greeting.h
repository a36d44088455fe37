#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <optional>

namespace velmio {

// The outcome of one connection attempt, shared by everyone who waits for that attempt:
// completed by the server's greeting, or failed (time limit, service gone).
class RealtimeGreeting : public QObject {
    Q_OBJECT

public:
    RealtimeGreeting();

    bool isSettled() const { return m_settled; }
    void complete();
    void fail(const QString& message);
    // Fails with `message` unless settled within `limit`.
    void failAfter(std::chrono::milliseconds limit, const QString& message);

    // Resumes once settled; throws RealtimeError when the attempt failed. The caller keeps
    // the object alive (it holds a shared pointer) while waiting.
    QCoro::Task<> wait();

Q_SIGNALS:
    void settled();

private:
    void settle(std::optional<QString> error);

    bool m_settled = false;
    std::optional<QString> m_error;
    QTimer m_limit;
};

} // namespace velmio
