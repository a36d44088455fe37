#pragma once

#include "widgets/pressable_row.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;

namespace velmio {

class ProviderContainer;

// "おやすみモード ( DND )": shows until when push messages are quiet (from the signed-in
// user's record) and opens the choice of a quiet period; the choice goes to the server and
// the account is read again, which updates the line.
class DndTile : public PressableRow {
    Q_OBJECT
public:
    explicit DndTile(ProviderContainer& container, QWidget* parent = nullptr);

    QString subtitle() const;
    bool isBusy() const { return m_busy; }
    // Sends a quiet period of `minutes` (0 ends it) and reads the account again.
    QCoro::Task<> apply(int minutes);

    // The line under the title for a quiet period ending at `until` (none: not quiet).
    static QString subtitleFor(const std::optional<QDateTime>& until,
                               const QDateTime& now = QDateTime::currentDateTimeUtc());

Q_SIGNALS:
    void applied();

private:
    void choose();
    void refresh();
    void setBusy(bool busy);

    ProviderContainer& m_container;
    QLabel* m_icon = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_chevron = nullptr;
    QProgressBar* m_progress = nullptr;
    bool m_busy = false;
};

} // namespace velmio
