#pragma once

#include "models/app_versions.h"

#include <QCoroTask>
#include <QUrl>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace velmio {

class IconView;
class ProviderContainer;
class UpdateCancelToken;

// "/version": this program's version against the one the server announces, a way to check
// again, and the update when one is available. The session holds the announced versions;
// a refresh fetches the account and hands it to the session, so the sidebar's dot follows.
class VersionCheckScreen : public QWidget {
    Q_OBJECT
public:
    // Starts the update to `latest` from `downloadUrl`.
    using UpdateStarter =
        std::function<void(QWidget* screen, const QUrl& downloadUrl, const QString& latest)>;

    // Downloads and installs; completes only when the process is about to end, else throws.
    using UpdateRunner = std::function<QCoro::Task<>(UpdateCancelToken& cancel, QUrl downloadUrl,
                                                     std::function<void(double)> onProgress)>;

    explicit VersionCheckScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // Replaces what "今すぐアップデート" does (tests); by default `startAutoUpdate`.
    void setUpdateStarter(UpdateStarter starter) { m_startUpdate = std::move(starter); }
    // Replaces the self-updater behind `startAutoUpdate` (tests).
    void setUpdateRunner(UpdateRunner runner) { m_runUpdate = std::move(runner); }

    // The progress dialog over the self-update; failures end as a notice, the manual-update
    // dialog, or silently when the user cancelled. One at a time.
    void startAutoUpdate(const QUrl& downloadUrl, const QString& latest);

    bool isChecking() const { return m_checking; }
    // Fetches the account again; a second call while one runs does nothing.
    void refresh();

Q_SIGNALS:
    void refreshFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildCard();
    QLabel* addRow(QBoxLayout* layout, const QString& name, const QString& objectName);
    QFrame* buildUpdateBox();
    QFrame* buildUpToDateBox();
    QWidget* buildFooter();
    QCoro::Task<> runRefresh();
    QCoro::Task<> runAutoUpdate(QUrl downloadUrl, QString latest);
    void showManualUpdate(const QUrl& downloadUrl);
    void render();
    std::optional<AppVersionInfo> announced() const;

    ProviderContainer& m_container;
    std::optional<QString> m_current;
    bool m_checking = false;
    bool m_refreshedOnce = false;
    QString m_error;
    UpdateStarter m_startUpdate;
    UpdateRunner m_runUpdate;
    bool m_updating = false;

    IconView* m_updateIcon = nullptr;
    IconView* m_upToDateIcon = nullptr;
    QLabel* m_currentValue = nullptr;
    QLabel* m_latestValue = nullptr;
    QWidget* m_minimumRow = nullptr;
    QLabel* m_minimumValue = nullptr;
    QLabel* m_errorLine = nullptr;
    QFrame* m_updateBox = nullptr;
    QLabel* m_updateText = nullptr;
    QPushButton* m_updateButton = nullptr;
    QPushButton* m_notesButton = nullptr;
    QFrame* m_upToDateBox = nullptr;
    QPushButton* m_refreshButton = nullptr;
    QProgressBar* m_spinner = nullptr;
};

} // namespace velmio
