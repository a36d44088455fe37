#include "main_window.h"

#include "activation_token_scope.h"

#include <QAction>
#include <QCloseEvent>

namespace velmio::host {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_container(new QWidget(this)) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("ヴェルミオ"));
    setMinimumSize(minimumWindowSize);
    resize(1200, 800);
    m_container->setObjectName(QStringLiteral("libraryContainer"));
    setCentralWidget(m_container);

    auto* quit = new QAction(QStringLiteral("終了"), this);
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::ApplicationShortcut);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);
    addAction(quit);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window is never closed: the library, its live connection and the badge keep running.
    event->ignore();
    hide();
}

void MainWindow::setUnreadCount(int count) {
    setWindowTitle(count >= 1 ? QStringLiteral("ヴェルミオ (%1)").arg(count)
                              : QStringLiteral("ヴェルミオ"));
}

void MainWindow::showAtStart(bool hidden, bool trayAvailable) {
    if (hidden && trayAvailable)
        return;
    show();
}

void MainWindow::restore(const QString& activationToken) {
    // Showing a hidden window maps a new surface, which may take the token already.
    const ActivationTokenScope token(activationToken);
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

} // namespace velmio::host
