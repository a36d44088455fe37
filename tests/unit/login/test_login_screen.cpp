// The login screen as the user meets it: a sign-in that waits in the browser can be
// cancelled, a desktop whose browser fails shows the address to open, and every control
// is reachable and named for the keyboard and assistive technology.
#include "container/provider_container.h"
#include "providers/manual_sign_in_provider.h"
#include "providers/service_providers.h"
#include "screens/login/login_screen.h"
#include "services/auth/auth_service.h"
#include "services/auth/redirect_receiver.h"
#include "theme/app_theme.h"
#include "wait.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QtMath>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

struct Control {
    QString name;
    QAccessible::Role role;
};

// Every focusable control below `root`, with what assistive technology hears of it.
QList<Control> controlsOf(QWidget& root) {
    QList<Control> controls;
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible() || !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
            continue;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget))
            controls.append({iface->text(QAccessible::Name), iface->role()});
    }
    return controls;
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QByteArray m_path;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<LoginScreen> m_screen;

    // xdg-open for this test: `exitCode` 0 is a browser that took the address.
    void fakeXdgOpen(int exitCode) {
        QFile script(m_dir.filePath(QStringLiteral("bin/xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\nexit ") + QByteArray::number(exitCode) + "\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
    }

    QPushButton* button(const char* name) const {
        return m_screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    QWidget* addressPanel() const {
        return m_screen->findChild<QWidget*>(QStringLiteral("manualAddress"));
    }
    QTextEdit* addressText() const {
        return m_screen->findChild<QTextEdit*>(QStringLiteral("manualAddressText"));
    }

    void press(QPushButton* target) {
        QVERIFY(target && target->isVisible() && target->isEnabled());
        QTest::mouseClick(target, Qt::LeftButton);
    }

private Q_SLOTS:
    void initTestCase() {
        applyAppTheme(*qApp, buildAppTheme());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("bin")));
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
    }

    void cleanupTestCase() { qputenv("PATH", m_path); }

    void init() {
        AppConfig config = AppConfig::fromBuild();
        m_container = std::make_unique<ProviderContainer>(config);
        installBrowserFallback(*m_container);
        const QString socket = m_dir.filePath(QStringLiteral("handover"));
        m_container->overrideWith(redirectReceiverProvider, [socket](ProviderContainer&) {
            return std::make_unique<RedirectReceiver>(socket);
        });
        m_screen = std::make_unique<LoginScreen>(*m_container);
        m_screen->resize(480, 640);
        m_screen->show();
        m_screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
    }

    void cleanup() {
        m_screen.reset();
        m_container.reset();
    }

    // A browser cannot report a closed tab: the user ends the wait here.
    void cancelEndsTheWaitingSignInQuietly() {
        fakeXdgOpen(0);
        QVERIFY(!button("cancelLoginButton")->isVisible());
        // The product logo is its vector picture, named for screen readers.
        auto* logo = m_screen->findChild<QLabel*>(QStringLiteral("logo"));
        QCOMPARE(logo->pixmap().deviceIndependentSize().height(), 56.0);
        QCOMPARE(logo->accessibleName(), QStringLiteral("ヴェルミオ"));
        // The icon is drawn beside the label, not typed into it.
        QCOMPARE(button("loginButton")->text(), QStringLiteral("ソラノプロジェクトでログイン"));
        QVERIFY(!button("loginButton")->icon().isNull());
        press(button("loginButton"));
        QVERIFY(m_screen->isLoading());
        QVERIFY(!button("loginButton")->isEnabled());
        QCOMPARE(button("loginButton")->text(), QStringLiteral("ログイン中..."));
        QVERIFY(!button("loginButton")->icon().isNull());
        QVERIFY(m_screen->findChild<QLabel*>(QStringLiteral("loginWaiting"))->isVisible());

        press(button("cancelLoginButton"));
        QVERIFY(!m_screen->isLoading());
        QVERIFY(button("loginButton")->isEnabled());
        QVERIFY(!button("cancelLoginButton")->isVisible());
        QVERIFY(m_screen->errorMessage().isEmpty());
    }

    // xdg-open is there but fails (no browser set): the address is shown whole, can be
    // selected and copied, and the sign-in keeps waiting for it.
    void failingBrowserShowsTheWholeAddress() {
        fakeXdgOpen(3);
        press(button("loginButton"));
        QVERIFY(test::waitUntil([&] { return addressPanel()->isVisible(); }));
        QVERIFY(m_screen->isLoading());
        const QString address = addressText()->toPlainText();
        QVERIFY(address.contains(QStringLiteral("/oauth/authorize?")));
        QVERIFY(address.contains(QStringLiteral("code_challenge=")));

        QTextEdit* text = addressText();
        QVERIFY(text->isReadOnly());
        QVERIFY(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        QVERIFY(test::waitUntil([&] {
            return text->viewport()->height() >= qCeil(text->document()->size().height());
        }));
        QVERIFY(text->document()->size().width() <= text->viewport()->width() + 1);
        // Laid out in full: inside the screen and clear of the copy button below it.
        QPushButton* copy = button("copyAddressButton");
        auto onScreen = [&](QWidget* w) {
            return QRect(w->mapTo(m_screen.get(), QPoint()), w->size());
        };
        QVERIFY(test::waitUntil([&] {
            return onScreen(copy).top() >= onScreen(text).bottom() &&
                   m_screen->rect().contains(onScreen(copy));
        }));
        QVERIFY(text->document()->size().height() > text->fontMetrics().height() * 1.5);

        QGuiApplication::clipboard()->clear();
        press(button("copyAddressButton"));
        QCOMPARE(QGuiApplication::clipboard()->text(), address);

        press(button("cancelLoginButton"));
        QVERIFY(!addressPanel()->isVisible());
        QVERIFY(m_screen->errorMessage().isEmpty());
    }

    void everyControlIsNamedAndReachableByKeyboard() {
        fakeXdgOpen(3);
        for (const Control& control : controlsOf(*m_screen))
            QVERIFY2(!control.name.isEmpty(), "a control without an accessible name");

        // Enter on the focused login button starts the sign-in; focus moves to cancel.
        QPushButton* login = button("loginButton");
        login->setFocus(Qt::TabFocusReason);
        QVERIFY(login->hasFocus());
        QCOMPARE(QAccessible::queryAccessibleInterface(login)->role(), QAccessible::Button);
        QCOMPARE(QAccessible::queryAccessibleInterface(login)->text(QAccessible::Name),
                 QStringLiteral("ソラノプロジェクトでログイン"));
        QTest::keyClick(login, Qt::Key_Return);
        QVERIFY(m_screen->isLoading());
        QCOMPARE(QAccessible::queryAccessibleInterface(login)->text(QAccessible::Name),
                 QStringLiteral("ログイン中..."));
        QVERIFY(button("cancelLoginButton")->hasFocus());
        QVERIFY(test::waitUntil([&] { return addressPanel()->isVisible(); }));

        // With the address shown: cancel, then the address, then its copy button.
        QList<Control> controls = controlsOf(*m_screen);
        QStringList names;
        for (const Control& control : controls) {
            QVERIFY2(!control.name.isEmpty(), "a control without an accessible name");
            names.append(control.name);
        }
        QVERIFY(names.contains(QStringLiteral("キャンセル")));
        QVERIFY(names.contains(QStringLiteral("サインインのアドレス")));
        QVERIFY(names.contains(QStringLiteral("アドレスをコピー")));
        QCOMPARE(QAccessible::queryAccessibleInterface(addressText())->role(),
                 QAccessible::EditableText);
        QVERIFY(QAccessible::queryAccessibleInterface(addressText())->state().readOnly);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), addressText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button("copyAddressButton"));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(test::waitUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }));

        // Back to cancel and press it with Enter: idle again, focus on the login button.
        QPushButton* cancel = button("cancelLoginButton");
        cancel->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(cancel, Qt::Key_Enter);
        QVERIFY(test::waitUntil([&] { return !m_screen->isLoading(); }));
        QVERIFY(login->hasFocus());
    }

    // The keyboard focus shows: the focused button is drawn differently.
    void focusIsVisible() {
        QPushButton* login = button("loginButton");
        login->setFocus(Qt::TabFocusReason);
        QVERIFY(login->hasFocus());
        const QImage focused = login->grab().toImage();
        button("loginButton")->clearFocus();
        QVERIFY(!login->hasFocus());
        QVERIFY(focused != login->grab().toImage());
    }
};

QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
