#include "services/auth/token_storage.h"

#include "core/log.h"

#include <QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QtDebug>

#include <qt6keychain/keychain.h>

#include <execinfo.h>

#include <array>
#include <chrono>
#include <memory>
#include <type_traits>

namespace velmio {

namespace {

const LogTag logLine("[TokenStorage]");

// One map for the whole process, shared by every instance in memory mode.
QHash<QString, QString>& memoryMap() {
    static QHash<QString, QString> map;
    return map;
}

struct KeychainResult {
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Runs one keychain job to its end or to the bound. The job is started from the event
// loop, so its finished signal cannot fire before we listen for it; the frame owns the job.
template <typename Job>
QCoro::Task<KeychainResult> runJob(std::unique_ptr<Job> job, std::chrono::milliseconds bound) {
    job->setAutoDelete(false);
    QTimer::singleShot(0, job.get(), [raw = job.get()] { raw->start(); });
    const auto finished = co_await qCoro(job.get(), &QKeychain::Job::finished, bound);
    if (!finished) {
        // Still waiting, most likely on an unlock prompt: deleting it under the keyring
        // library is not safe, so it frees itself whenever it ends.
        job->setAutoDelete(true);
        job.release();
        co_return KeychainResult{
            QKeychain::OtherError,
            QStringLiteral("no answer from the keyring within %1 s (is it locked?)")
                .arg(bound.count() / 1000.0),
            {}};
    }
    KeychainResult result{job->error(), job->errorString(), {}};
    if constexpr (std::is_same_v<Job, QKeychain::ReadPasswordJob>)
        result.text = job->textData();
    co_return result;
}

// The few frames above the failure, for diagnosis; written to stderr, never to the log sinks.
void printTopFrames() {
    std::array<void*, 4> frames{};
    const int depth = backtrace(frames.data(), static_cast<int>(frames.size()));
    char** symbols = backtrace_symbols(frames.data(), depth);
    if (!symbols)
        return;
    for (int i = 1; i < depth; ++i) // frame 0 is this function
        qDebug().noquote()
            << QStringLiteral("    #%1 %2").arg(i - 1).arg(QString::fromLocal8Bit(symbols[i]));
    free(symbols);
}

} // namespace

TokenStorage::TokenStorage(const AppConfig& config, QObject* parent)
    : QObject(parent)
    , m_service(config.applicationId.isEmpty() ? QStringLiteral("velmio") : config.applicationId) {}

QCoro::Task<std::optional<QString>> TokenStorage::readToken() {
    return safeRead(tokenKey);
}

QCoro::Task<> TokenStorage::writeToken(QString token) {
    return safeWrite(tokenKey, std::move(token));
}

QCoro::Task<std::optional<QString>> TokenStorage::readTenant() {
    return safeRead(tenantKey);
}

QCoro::Task<> TokenStorage::writeTenant(QString code) {
    return safeWrite(tenantKey, std::move(code));
}

QCoro::Task<std::optional<QString>> TokenStorage::safeRead(QString key) {
    auto lookup = [&key]() -> std::optional<QString> {
        const auto it = memoryMap().constFind(key);
        return it == memoryMap().constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    if (m_memoryFallback)
        co_return lookup();

    QPointer<TokenStorage> self(this);
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    const KeychainResult result = co_await runJob(std::move(job), m_keyringBound);
    if (result.error == QKeychain::NoError)
        co_return result.text;
    if (result.error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (self)
        self->switchToMemory(QStringLiteral("read"), result.errorString);
    co_return lookup();
}

QCoro::Task<> TokenStorage::safeWrite(QString key, QString value) {
    if (m_memoryFallback) {
        memoryMap().insert(key, value);
        co_return;
    }
    QPointer<TokenStorage> self(this);
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    const KeychainResult result = co_await runJob(std::move(job), m_keyringBound);
    if (result.error == QKeychain::NoError)
        co_return;
    if (self)
        self->switchToMemory(QStringLiteral("write"), result.errorString);
    memoryMap().insert(key, value);
}

QCoro::Task<> TokenStorage::clear() {
    if (m_memoryFallback) {
        memoryMap().clear();
        co_return;
    }
    QPointer<TokenStorage> self(this);
    // The storage may go (a sign-out as the program ends) while the first item is deleted:
    // the second is deleted all the same, without touching the storage.
    const QString service = m_service;
    const auto bound = m_keyringBound;
    std::optional<QString> failure;
    for (const QString& key : {tokenKey, tenantKey}) {
        auto job = std::make_unique<QKeychain::DeletePasswordJob>(service);
        job->setKey(key);
        const KeychainResult result = co_await runJob(std::move(job), bound);
        // An item that was never written is already gone.
        if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound) {
            failure = result.errorString;
            break;
        }
    }
    if (!failure)
        co_return;
    if (self)
        self->switchToMemory(QStringLiteral("clear"), *failure);
    memoryMap().clear();
}

void TokenStorage::switchToMemory(const QString& operation, const QString& error) {
    // Operations that were under way together fail together: the switch is told once.
    if (m_memoryFallback)
        return;
    m_memoryFallback = true;
    if (m_reporter) {
        m_reporter(operation, error);
        return;
    }
    logLine(QStringLiteral("Keychain %1 failed, fallback to memory: %2").arg(operation, error));
    if (operation == QLatin1String("read"))
        printTopFrames();
}

} // namespace velmio
