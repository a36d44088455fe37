#pragma once

#include "container/async_entry.h"
#include "container/watched.h"
#include "models/notification_settings.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QStackedWidget;

namespace velmio {

class DndTile;
class ProviderContainer;

// The user's notification switches in the chosen tenant, do-not-disturb and the program's
// version. A switch saves at once; while a save runs every switch waits.
class NotificationSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    QCheckBox* switchFor(const QString& key) const { return m_switches.value(key); }
    DndTile* dndTile() const { return m_dnd; }
    bool isSaving() const { return m_saving; }
    QString bodyText() const;
    // The progress indicator is shown (nothing from the server yet).
    bool isLoadingShown() const;
    QString versionText() const;
    QCoro::Task<> toggle(QString key, bool on);

Q_SIGNALS:
    void saveFinished();

private:
    QWidget* buildContent();
    void refresh();
    NotificationSettings shown() const;

    ProviderContainer& m_container;
    Watched<AsyncEntry<NotificationSettings>> m_settings;
    std::optional<NotificationSettings> m_local;
    bool m_saving = false;
    QStackedWidget* m_body = nullptr;
    QProgressBar* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QMap<QString, QCheckBox*> m_switches;
    DndTile* m_dnd = nullptr;
    QLabel* m_version = nullptr;
};

} // namespace velmio
