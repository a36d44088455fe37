/*
 * Gets a whole-window test ready and then drives the window the way a user would. start() brings
 * up the keyring bus and then the server, with realtime always switched on whatever options were
 * passed. prepare() has to run on a container before the program is mounted, so that its sign-in
 * goes through the headless browser. mount() and show() build the program widget into a host.
 * signIn() and openRoom() then find shown widgets by object name and click them, waiting on each
 * step within a bound and returning failure as soon as one step times out.
 */
#include "signed_in_window.h"

#include "container/provider_container.h"
#include "headless_sign_in.h"
#include "providers/service_providers.h"
#include "screens/chat/chat_room_model.h"
#include "screens/chat/chat_screen.h"
#include "services/auth/auth_service.h"
#include "theme/app_theme.h"
#include "velmio_app.h"
#include "wait.h"
#include "widget_lookup.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace velmio::test {

using namespace std::chrono_literals;

bool SignedInWindow::start(DevServerFixture::Options options) {
    if (!m_keyring.start()) {
        m_error = m_keyring.error();
        return false;
    }
    // Set after copying the options, so a caller cannot turn realtime off.
    options.realtime = true;
    if (!m_server.start(options)) {
        m_error = m_server.errorText();
        return false;
    }
    return true;
}

void SignedInWindow::prepare(ProviderContainer& container) {
    HeadlessSignIn::install(container, QStringLiteral("alice@velmio.test"), m_sockets.path());
    // Same test bounds as the session fixture uses.
    container.read(authServiceProvider).setLimits({20s, 3s});
}

VelmioApp* SignedInWindow::mount(ProviderContainer& container, QWidget* host) {
    auto* layout = new QVBoxLayout(host);
    // No margins, so the program fills the whole host.
    layout->setContentsMargins(0, 0, 0, 0);
    // The theme is applied to the whole application before the widget is built.
    applyAppTheme(*qApp, buildAppTheme());
    auto* app = new VelmioApp(container, host);
    layout->addWidget(app);
    return app;
}

VelmioApp* SignedInWindow::show(ProviderContainer& container, QWidget& window) {
    window.setWindowTitle(VelmioApp::title());
    VelmioApp* app = mount(container, &window);
    window.resize(1100, 760);
    window.show();
    return app;
}

ChatScreen* SignedInWindow::openRoom(QWidget& window, qint64 roomId) {
    QWidget* row = nullptr;
    const QString rowName = QStringLiteral("roomRow-%1").arg(roomId);
    // The condition assigns `row` as it checks, so when the wait succeeds `row` holds the visible
    // row that was found.
    if (!waitUntil([&] { return (row = shownChild(window, rowName)); }, 30s))
        return nullptr;
    QTest::mouseClick(row, Qt::LeftButton);
    ChatScreen* screen = nullptr;
    // Waiting for the room id as well as the visible screen keeps a screen for some other room, or
    // one still loading its messages, from counting.
    const bool loaded = waitUntil(
        [&] {
            screen = shownChild<ChatScreen>(window, QStringLiteral("ChatScreen"));
            return screen && screen->roomId() == roomId && !screen->model()->isLoading();
        },
        30s);
    return loaded ? screen : nullptr;
}

bool SignedInWindow::signIn(QWidget& window) {
    QPushButton* login = nullptr;
    if (!waitUntil([&] { return (login = shownChild<QPushButton>(window, "loginButton")); }, 15s))
        return false;
    QTest::mouseClick(login, Qt::LeftButton);
    // alice belongs to two tenants, so the program asks which one.
    QWidget* tile = nullptr;
    // Matched by object name, so only a tile whose name ends in the fixed tenant code is clicked.
    if (!waitUntil([&] { return (tile = shownChild<QWidget>(window, "tenantTile-velmio")); }, 30s))
        return false;
    QTest::mouseClick(tile, Qt::LeftButton);
    return true;
}

} // namespace velmio::test
