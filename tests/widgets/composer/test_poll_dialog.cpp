// The poll dialog on its own: the two validation messages (question first), blank options
// dropped in order, the 2-to-10 limits of the option fields and the draft it hands back.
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
};

QTEST_MAIN(TestPollDialog)
#include "test_poll_dialog.moc"
