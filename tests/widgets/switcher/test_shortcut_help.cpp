// The shortcut help: Ctrl+/ lists the frame's actions as named buttons that run them, the
// sidebar's way in finds it from any child, and no shortcut fires while an input method
// is composing.
#include "screens/shortcuts/shortcut_help.h"
#include "screens/shortcuts/shortcut_help_dialog.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;

namespace {

// A stand-in for the signed-in frame: one action of its own and a field to type in.
struct Frame {
    QWidget shell;
    QLineEdit* field = new QLineEdit(&shell);
    QAction* jump = new QAction(QStringLiteral("ルームを移動"), &shell);

    Frame() {
        (new QVBoxLayout(&shell))->addWidget(field);
        jump->setObjectName(QStringLiteral("quickSwitcherAction"));
        jump->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        jump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        shell.addAction(jump);
        addShortcutHelp(&shell);
        shell.show();
        shell.activateWindow();
        field->setFocus();
    }

    ShortcutHelpDialog* help() const { return shell.findChild<ShortcutHelpDialog*>(); }
};

} // namespace

class TestShortcutHelp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ctrlSlashListsActionsThatRun() {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.shell));
        QTest::keyClick(frame.field, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return frame.help() && frame.help()->isVisible(); }));
        auto* run = frame.help()->findChild<QPushButton*>(QStringLiteral("quickSwitcherAction"));
        QVERIFY(run);
        QCOMPARE(run->accessibleName(), QStringLiteral("ルームを移動"));
        QVERIFY(run->text().contains(QStringLiteral("Ctrl+K")));
        QSignalSpy triggered(frame.jump, &QAction::triggered);
        run->click();
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!frame.help()->isVisible());
    }

    void openFromAChildWidget() {
        Frame frame;
        openShortcutHelp(frame.field);
        QVERIFY(frame.help());
    }

    void noShortcutWhileComposing() {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.shell));
        QInputMethodEvent preedit(QStringLiteral("へるぷ"), {});
        QApplication::sendEvent(frame.field, &preedit);
        QTest::keyClick(frame.field, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(!frame.help());

        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("ヘルプ"));
        QApplication::sendEvent(frame.field, &commit);
        QTest::keyClick(frame.field, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(QTest::qWaitFor([&] { return frame.help() != nullptr; }));
    }
};

QTEST_MAIN(TestShortcutHelp)
#include "test_shortcut_help.moc"
