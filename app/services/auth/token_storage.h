#pragma once

#include "config/app_config.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace velmio {

// Keeps the API token and the chosen tenant code in the platform's secure store. When the
// secure store fails, this instance switches for the rest of the process to a memory map
// shared by the whole process: the program keeps working and forgets both values at exit.
// No operation ever reports an error to its caller. A keyring that gives no answer within
// the bound (a locked one whose unlock prompt nobody answers) counts as a failure too.
class TokenStorage : public QObject {
    Q_OBJECT

public:
    static inline const QString tokenKey = QStringLiteral("velmio_api_token");
    static inline const QString tenantKey = QStringLiteral("velmio_current_tenant");
    // Long enough for the user to answer the desktop's unlock prompt of a locked keyring.
    static constexpr std::chrono::milliseconds defaultKeyringBound{30'000};

    // Prepares the keyring on its own thread ahead of the first operation; the program calls
    // it as soon as its application object exists.
    static void warmUpKeyring();

    // Items live under the application identifier as the secure store's service name.
    explicit TokenStorage(const AppConfig& config, QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> readToken();
    QCoro::Task<> writeToken(QString token);
    QCoro::Task<std::optional<QString>> readTenant();
    QCoro::Task<> writeTenant(QString code);
    // Removes both items.
    QCoro::Task<> clear();

    // How the first failure of the secure store is told: by default the log line (and, for
    // a read, a few stack frames). A command-line tool turns it into its own one line.
    using FailureReporter = std::function<void(const QString& operation, const QString& error)>;
    void setFailureReporter(FailureReporter reporter) { m_reporter = std::move(reporter); }
    // How long one keyring operation may take before the store falls back to memory.
    void setKeyringBound(std::chrono::milliseconds bound) { m_keyringBound = bound; }

    // True once a secure-store failure switched this instance to memory; never goes back.
    bool usesMemory() const { return m_memoryFallback; }
    QString serviceName() const { return m_service; }

private:
    QCoro::Task<std::optional<QString>> safeRead(QString key);
    QCoro::Task<> safeWrite(QString key, QString value);
    void switchToMemory(const QString& operation, const QString& error);

    QString m_service;
    bool m_memoryFallback = false;
    std::chrono::milliseconds m_keyringBound = defaultKeyringBound;
    FailureReporter m_reporter;
};

} // namespace velmio
