#include "services/auth/keychain_thread.h"

#include "services/auth/keyring_session.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QPointer>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace velmio {

namespace {

// The worker itself; its QThread object lives on the application's thread, so results are
// posted to it and handed on there. Ending it waits for the thread: no result arrives later.
class KeychainWorker final : public QThread {
public:
    explicit KeychainWorker(QObject* parent)
        : QThread(parent) {
        setObjectName(QStringLiteral("keychain"));
        m_jobContext.moveToThread(this);
    }
    ~KeychainWorker() override {
        quit();
        wait();
    }

    // Where jobs are made and run: an object living on the keychain thread.
    QObject& jobContext() { return m_jobContext; }

    // On the keychain thread: runs `start` once the keyring session is prepared, so that no
    // job opens a session of its own meanwhile.
    void whenPrepared(std::function<void()> start) {
        if (m_prepared)
            start();
        else
            m_waiting.push_back(std::move(start));
    }

protected:
    void run() override {
        prepareKeyringSession([this] {
            m_prepared = true;
            for (auto& start : std::exchange(m_waiting, {}))
                start();
        });
        exec();
    }

private:
    QObject m_jobContext;
    // Touched on the keychain thread only.
    bool m_prepared = false;
    std::vector<std::function<void()>> m_waiting;
};

KeychainWorker& worker() {
    static QPointer<KeychainWorker> instance;
    if (!instance) {
        instance = new KeychainWorker(QCoreApplication::instance());
        instance->start();
    }
    return *instance;
}

// Carries one result back to the awaiting coroutine on the caller's thread.
class KeychainReply final : public QObject {
    Q_OBJECT

public:
    KeychainResult result;

Q_SIGNALS:
    void finished();
};

KeychainResult resultOf(QKeychain::Job& job) {
    KeychainResult result{job.error(), job.errorString(), {}};
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(&job))
        result.text = read->textData();
    return result;
}

// On the keychain thread: makes the job and starts it; its result is handed to the thread object,
// which lives on the caller's thread until the keychain thread has ended, and from there to the
// reply if it still waits (it is gone once the bound has passed).
void startJob(const KeychainThread::JobFactory& makeJob, QObject& replyContext,
              const QPointer<KeychainReply>& awaiting) {
    QKeychain::Job* job = makeJob();
    job->setAutoDelete(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [context = &replyContext, awaiting](QKeychain::Job* ended) {
                         QMetaObject::invokeMethod(context, [awaiting, result = resultOf(*ended)] {
                             if (awaiting) {
                                 awaiting->result = result;
                                 Q_EMIT awaiting->finished();
                             }
                         });
                         ended->deleteLater();
                     });
    job->start();
}

} // namespace

void KeychainThread::warmUp() {
    worker();
}

QCoro::Task<KeychainResult> KeychainThread::run(JobFactory makeJob,
                                                std::chrono::milliseconds bound) {
    auto reply = std::make_unique<KeychainReply>();
    QPointer<KeychainReply> awaiting(reply.get());
    KeychainWorker* target = &worker();
    QMetaObject::invokeMethod(&target->jobContext(), [target, makeJob = std::move(makeJob),
                                                      awaiting] {
        target->whenPrepared([target, makeJob, awaiting] { startJob(makeJob, *target, awaiting); });
    });
    const auto finished = co_await qCoro(reply.get(), &KeychainReply::finished, bound);
    if (!finished)
        co_return KeychainResult{
            QKeychain::OtherError,
            QStringLiteral("no answer from the keyring within %1 s (is it locked?)")
                .arg(bound.count() / 1000.0),
            {}};
    co_return reply->result;
}

} // namespace velmio

#include "keychain_thread.moc"
