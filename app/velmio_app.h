#pragma once

#include <QPointer>
#include <QWidget>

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
    RouterView* routerView() const { return m_view; }

private:
    void wireCallbacks();
    void navigateFromTap(const QString& location);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    RouterView* m_view;
};

} // namespace velmio
