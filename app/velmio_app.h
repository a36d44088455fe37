#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace velmio {

class AppRouter;
class ProviderContainer;
class RouterView;

// The root: everything the program shows lives inside it. It takes the router, wires push
// and notification taps to navigation, starts the live data (which feeds the badge) and
// feeds every pointer and key event to the idle detector.
class VelmioApp : public QWidget {
    Q_OBJECT
public:
    explicit VelmioApp(ProviderContainer& container, QWidget* parent = nullptr);
    ~VelmioApp() override;

    static QString title() { return QStringLiteral("ヴェルミオ"); }
    // How long the start waits for the session's first answer before it shows the start
    // screen without it.
    static constexpr std::chrono::milliseconds firstScreenGrace{500};
    // The live data start after the first screen has painted, at the latest after this.
    static constexpr std::chrono::milliseconds liveDataBound{3000};

    RouterView* routerView() const { return m_view; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireCallbacks();
    void openFirstScreen();
    void startAfterFirstPaint();
    void startLiveData();
    void navigateFromTap(const QString& location);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    RouterView* m_view;
    bool m_liveDataStarted = false;
};

} // namespace velmio
