// The poll dialog on its own: the two validation messages (question first), blank options
// dropped in order, the 2-to-10 limits of the option fields, the draft it hands back and
// the keyboard: Enter creates, never adds an option.
#include "screens/chat/dialogs/poll_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmio;

class TestPollDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validation_data() {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("options"); // one entry per field
        QTest::addColumn<QString>("error");       // empty: accepted
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one option of three") << "昼食?" << QStringList{"", "カレー", " "}
                                             << "選択肢を2つ以上入力してください" << QStringList{};
        QTest::newRow("question checked first")
            << "  " << QStringList{"a", "b"} << "質問を入力してください" << QStringList{};
        QTest::newRow("blanks dropped, order kept")
            << " 昼食? " << QStringList{" カレー ", "  ", "そば", "カレー"} << ""
            << QStringList{"カレー", "そば", "カレー"};
    }
    void validation() {
        QFETCH(QString, question);
        QFETCH(QStringList, options);
        QFETCH(QString, error);
        QFETCH(QStringList, kept);
        PollDialog dialog;
        while (dialog.optionFields().size() < options.size())
            dialog.addOption();
        dialog.questionField()->setText(question);
        for (int i = 0; i < options.size(); ++i)
            dialog.optionFields().at(i)->setText(options.at(i));
        dialog.multipleSwitch()->setChecked(true);
        QTest::mouseClick(dialog.createButton(), Qt::LeftButton);
        if (!error.isEmpty()) {
            QCOMPARE(dialog.errorLabel()->text(), error);
            QVERIFY(!dialog.draft());
            QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open, nothing chosen
            return;
        }
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(*dialog.draft(), (PollDraft{QStringLiteral("昼食?"), kept, true}));
    }

    void optionLimits() {
        PollDialog dialog;
        QCOMPARE(dialog.optionFields().size(), 2);
        for (auto* remove : dialog.removeButtons())
            QVERIFY(!remove->isEnabled());
        dialog.removeOption(0);
        QCOMPARE(dialog.optionFields().size(), 2);
        while (dialog.addOptionButton()->isEnabled())
            QTest::mouseClick(dialog.addOptionButton(), Qt::LeftButton);
        QCOMPARE(dialog.optionFields().size(), PollDialog::maxOptions);
        dialog.addOption();
        QCOMPARE(dialog.optionFields().size(), PollDialog::maxOptions);
        // Removing the second renumbers the ones after it.
        dialog.optionFields().at(2)->setText(QStringLiteral("third"));
        QTest::mouseClick(dialog.removeButtons().at(1), Qt::LeftButton);
        QCOMPARE(dialog.optionFields().size(), PollDialog::maxOptions - 1);
        QCOMPARE(dialog.optionFields().at(1)->text(), QStringLiteral("third"));
        QCOMPARE(dialog.optionFields().at(1)->accessibleName(), QStringLiteral("選択肢 2"));
        QVERIFY(dialog.addOptionButton()->isEnabled());
        QCOMPARE(dialog.questionField()->maxLength(), 200);
        QCOMPARE(dialog.optionFields().at(0)->maxLength(), 120);
    }

    // Enter in any field presses "作成": with something missing the dialog stays open with the
    // error and no option is added; once complete it hands back the draft.
    void enterCreatesAndAddsNothing() {
        PollDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.createButton()->isDefault());
        QVERIFY(!dialog.addOptionButton()->autoDefault());
        QList<QLineEdit*> fields{dialog.questionField()};
        fields << dialog.optionFields();
        for (QLineEdit* field : fields) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClick(field, Qt::Key_Enter);
            QCOMPARE(dialog.optionFields().size(), PollDialog::minOptions);
            QVERIFY(dialog.isVisible());
        }
        QCOMPARE(dialog.errorLabel()->text(), QStringLiteral("質問を入力してください"));
        // A click on "選択肢を追加" does not make it the default for the next Enter.
        QTest::mouseClick(dialog.addOptionButton(), Qt::LeftButton);
        dialog.questionField()->setFocus();
        QTest::keyClick(dialog.questionField(), Qt::Key_Return);
        QCOMPARE(dialog.optionFields().size(), PollDialog::minOptions + 1);

        dialog.questionField()->setText(QStringLiteral("昼食?"));
        dialog.optionFields().at(0)->setText(QStringLiteral("カレー"));
        dialog.optionFields().at(1)->setText(QStringLiteral("そば"));
        dialog.optionFields().at(1)->setFocus();
        QTest::keyClick(dialog.optionFields().at(1), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.draft()->options, (QStringList{"カレー", "そば"}));
    }

    // The numbered labels stay in sight once the fields are filled, and follow a removal.
    void optionLabelsStayVisible() {
        PollDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.addOption();
        for (QLineEdit* field : dialog.optionFields())
            field->setText(QStringLiteral("案"));
        dialog.removeOption(0);
        const auto labels = dialog.optionLabels();
        QCOMPARE(labels.size(), 2);
        for (int i = 0; i < labels.size(); ++i) {
            QTRY_VERIFY(
                labels.at(i)->isVisible()); // a row added while shown shows on the next turn
            QCOMPARE(labels.at(i)->text(), QStringLiteral("選択肢 %1").arg(i + 1));
            QCOMPARE(labels.at(i)->buddy(), dialog.optionFields().at(i));
        }
    }
};

QTEST_MAIN(TestPollDialog)
#include "test_poll_dialog.moc"
