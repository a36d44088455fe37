#include "services/auth/token_storage.h"

#include "core/log.h"
#include "services/auth/keychain_thread.h"

#include <QHash>
#include <QPointer>
#include <QtDebug>

#include <execinfo.h>

#include <array>
#include <chrono>

namespace velmio {

namespace {

const LogTag logLine("[TokenStorage]");

// One map for the whole process, shared by every instance in memory mode.
QHash<QString, QString>& memoryMap() {
    static QHash<QString, QString> map;
    return map;
}

// Made on the keychain thread, where the job lives and runs.
template <typename Job> Job* keyedJob(const QString& service, const QString& key) {
    auto* job = new Job(service);
    job->setKey(key);
    return job;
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

void TokenStorage::warmUpKeyring() {
    KeychainThread::warmUp();
}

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
    // Named, not a temporary inside the co_await: gcc 12 destroyed a lambda converted to a
    // std::function there twice (the captured strings freed early under valgrind).
    KeychainThread::JobFactory read = [service = m_service, key] {
        return keyedJob<QKeychain::ReadPasswordJob>(service, key);
    };
    const KeychainResult result = co_await KeychainThread::run(std::move(read), m_keyringBound);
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
    KeychainThread::JobFactory write = [service = m_service, key, value] {
        auto* job = keyedJob<QKeychain::WritePasswordJob>(service, key);
        job->setTextData(value);
        return job;
    };
    const KeychainResult result = co_await KeychainThread::run(std::move(write), m_keyringBound);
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
        KeychainThread::JobFactory remove = [service, key] {
            return keyedJob<QKeychain::DeletePasswordJob>(service, key);
        };
        const KeychainResult result = co_await KeychainThread::run(std::move(remove), bound);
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
