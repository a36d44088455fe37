#pragma once

#include "devserver_fixture.h"
#include "keyring_fixture.h"

#include <QString>
#include <QTemporaryDir>

class QWidget;

namespace velmio {
class ChatScreen;
class ProviderContainer;
class VelmioApp;
} // namespace velmio

namespace velmio::test {

// What a test of the whole program in a window starts from: a private session bus with the
// Secret Service, the local server with realtime, and the program signing in as alice through
// the (headless) browser when the window's login button is clicked.
class SignedInWindow {
public:
    SignedInWindow() = default;

    // False (with the reason in errorText()) when a part did not come up. The server always
    // has its realtime side.
    bool start(DevServerFixture::Options options);
    bool start() { return start(DevServerFixture::Options{}); }
    QString errorText() const { return m_error; }

    KeyringFixture& keyring() { return m_keyring; }
    DevServerFixture& server() { return m_server; }

    // Makes `container` sign in as alice through the headless browser, with test bounds.
    void prepare(ProviderContainer& container);
    // The program filling `host`, in the application's theme.
    static VelmioApp* mount(ProviderContainer& container, QWidget* host);
    // The program in `window` at the size the window tests use, shown.
    static VelmioApp* show(ProviderContainer& container, QWidget& window);
    // Clicks the login button, then the tenant "velmio" once the program asks which one.
    static bool signIn(QWidget& window);
    // Clicks the room's row in the sidebar and waits for its screen to load its messages;
    // null when either did not come within the bound.
    static ChatScreen* openRoom(QWidget& window, qint64 roomId);

private:
    KeyringFixture m_keyring{KeyringFixture::Mode::SecretService};
    DevServerFixture m_server;
    QTemporaryDir m_sockets;
    QString m_error;
};

} // namespace velmio::test
