#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace velmio {

class ProviderContainer;
class RealtimeService;

// The small line above the composer that says who else types in the room. It holds the room's
// member feed (notices count only for members), follows the session's connection and looks
// again every second while someone is shown, so a notice that has aged out goes without a new
// event; while nobody types no timer runs.
class TypingIndicator : public QLabel {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds refreshEvery{1000};

    TypingIndicator(ProviderContainer& container, qint64 roomId, QWidget* parent = nullptr);

    bool isRefreshing() const { return m_refresh.isActive(); }

private:
    void follow(RealtimeService* realtime);
    void refresh();

    ProviderContainer& m_container;
    qint64 m_roomId;
    QPointer<RealtimeService> m_realtime;
    QMetaObject::Connection m_listener;
    QTimer m_refresh;
};

} // namespace velmio
