// The shortcut help: Ctrl+/ lists the frame's actions as named buttons that run them (its own
// included) under a heading, every entry in one form, the sidebar's way in finds it from any
// child, and no shortcut fires while an input method is composing.
#include "screens/shortcuts/shortcut_help.h"
#include "screens/shortcuts/shortcut_help_dialog.h"
#include "screens/shortcuts/zoom_shortcuts.h"
#include "services/preferences/theme_service.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace velmio;

namespace {

// A stand-in for the signed-in frame: one action of its own, the zoom keys and a field to
// type in.
struct Frame {
    // Members are built in declaration order. The temporary directory exists before ThemeService
    // reads a path inside it, and it is removed when the Frame goes away.
    QTemporaryDir preferences;
    QWidget shell;
    QLineEdit* field = new QLineEdit(&shell);
    QAction* jump = new QAction(QStringLiteral("ルームを移動"), &shell);
    // ThemeService holds the zoom level that zoomKeys reads back after each key.
    ThemeService theme{preferences.filePath(QStringLiteral("preferences.ini")),
                       new DesktopColorScheme(QDBusConnection(QString()))};

    Frame() {
        (new QVBoxLayout(&shell))->addWidget(field);
        jump->setObjectName(QStringLiteral("quickSwitcherAction"));
        jump->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        // With this context, Ctrl+K fires while the focus is in any child of the shell, such as
        // the field.
        jump->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        shell.addAction(jump);
        addZoomShortcuts(&shell, theme);
        // Installs Ctrl+/ on the shell. The tests open the help by that key and by
        // openShortcutHelp from a child.
        addShortcutHelp(&shell);
        shell.show();
        shell.activateWindow();
        field->setFocus();
    }

    // The help is looked up as a child of the shell, so this is null until it is first opened.
    // noShortcutWhileComposing relies on that.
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
        // The button names the action and shows its key sequence in its text.
        QVERIFY(run->text().contains(QStringLiteral("Ctrl+K")));
        QSignalSpy triggered(frame.jump, &QAction::triggered);
        // Clicking the entry triggers the frame's action once and closes the help.
        run->click();
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!frame.help()->isVisible());
    }

    void headingAndEveryShortcutInOneForm() {
        Frame frame;
        openShortcutHelp(frame.field);
        ShortcutHelpDialog* help = frame.help();
        QVERIFY(help);
        QList<QWidget*> entries;
        QWidget* heading = nullptr;
        // The layout is walked in order, skipping non-widget items and the button box. The first
        // widget is taken as the heading and the rest as entries.
        for (int i = 0; i < help->layout()->count(); ++i) {
            QWidget* widget = help->layout()->itemAt(i)->widget();
            if (!widget || qobject_cast<QDialogButtonBox*>(widget))
                continue;
            if (!heading)
                heading = widget;
            else
                entries << widget;
        }
        QAccessibleInterface* title = QAccessible::queryAccessibleInterface(heading);
        QCOMPARE(title->role(), QAccessible::Heading);
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("キーボードショートカット"));

        // "keys  what they do", the keys as the description and the rest as the name.
        static const QRegularExpression form(QStringLiteral("^(.+?)  (.+)$"));
        QStringList keys;
        for (QWidget* entry : entries) {
            auto* button = qobject_cast<QPushButton*>(entry);
            auto* label = qobject_cast<QLabel*>(entry);
            const QString text = button ? button->text() : label ? label->text() : QString();
            // The lazy first group stops at the first double space. For example, "Ctrl+K  ルームを移動"
            // splits into "Ctrl+K" and "ルームを移動".
            const auto match = form.match(text);
            QVERIFY2(match.hasMatch(), qPrintable(text));
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(entry);
            // The spoken name must be the action's text and the description its keys, matching the
            // two halves of the shown text.
            QCOMPARE(spoken->text(QAccessible::Name), match.captured(2));
            QCOMPARE(spoken->text(QAccessible::Description), match.captured(1));
            keys << match.captured(1);
        }
        // The two zoom-in keys share one entry written "Ctrl+= / Ctrl++".
        QVERIFY2(
            keys.contains(QStringLiteral("Ctrl+K")) && keys.contains(QStringLiteral("Ctrl+/")) &&
                keys.contains(QStringLiteral("Ctrl+= / Ctrl++")) &&
                keys.contains(QStringLiteral("Ctrl+-")) && keys.contains(QStringLiteral("Ctrl+0")),
            qPrintable(keys.join(',')));

        // Its own entry runs it too: the help opens again.
        auto* self = help->findChild<QPushButton*>(QStringLiteral("shortcutHelpAction"));
        QVERIFY(self);
        // The spy watches the help action installed on the shell, which the help's own button must
        // trigger.
        QSignalSpy triggered(frame.shell.findChild<QAction*>(QStringLiteral("shortcutHelpAction")),
                             &QAction::triggered);
        self->click();
        QCOMPARE(triggered.count(), 1);
    }

    // From the field too; a step at a time, within 80 % and 200 %.
    void zoomKeys() {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.shell));
        const auto press = [&](Qt::Key key, int times = 1) {
            for (int i = 0; i < times; ++i)
                QTest::keyClick(frame.field, key, Qt::ControlModifier);
            return frame.theme.zoomPercent();
        };
        // Worked: from 100, Ctrl+= gives 110 and Ctrl++ gives 125. Nine more steps stop at 200,
        // Ctrl+- then gives 175, Ctrl+0 resets to 100, and nine Ctrl+- stop at 80.
        QCOMPARE(press(Qt::Key_Equal), 110);
        QCOMPARE(press(Qt::Key_Plus), 125);
        QCOMPARE(press(Qt::Key_Equal, 9), 200);
        QCOMPARE(press(Qt::Key_Minus), 175);
        QCOMPARE(press(Qt::Key_0), 100);
        QCOMPARE(press(Qt::Key_Minus, 9), 80);
        // The zoom keys are consumed as shortcuts, so no "=", "+", "-" or "0" is typed into the
        // field.
        QVERIFY(frame.field->text().isEmpty());
    }

    void openFromAChildWidget() {
        Frame frame;
        openShortcutHelp(frame.field);
        QVERIFY(frame.help());
    }

    void noShortcutWhileComposing() {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.shell));
        // A preedit with no commit leaves the field composing, and Ctrl+/ must then open nothing.
        QInputMethodEvent preedit(QStringLiteral("へるぷ"), {});
        QApplication::sendEvent(frame.field, &preedit);
        QTest::keyClick(frame.field, Qt::Key_Slash, Qt::ControlModifier);
        QVERIFY(!frame.help());

        // Committing the text ends the composition, so the next Ctrl+/ opens the help again.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("ヘルプ"));
        QApplication::sendEvent(frame.field, &commit);
        QTest::keyClick(frame.field, Qt::Key_Slash, Qt::ControlModifier);
        // The help may appear after the key is handled, so the test waits for it to exist.
        QVERIFY(QTest::qWaitFor([&] { return frame.help() != nullptr; }));
    }
};

QTEST_MAIN(TestShortcutHelp)
#include "test_shortcut_help.moc"
