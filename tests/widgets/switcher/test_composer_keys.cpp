// The composer's own keys: Up in an empty field asks to edit the last message (never with
// text, never while an input method composes) and Escape asks to drop the quote.
#include "config/app_config.h"
#include "container/provider_container.h"
#include "screens/chat/composer/composer_text_edit.h"
#include "screens/chat/composer/message_composer.h"

#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace velmio;

class TestComposerKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<MessageComposer> m_composer;

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init() {
        m_container = std::make_unique<ProviderContainer>(AppConfig{});
        m_composer = std::make_unique<MessageComposer>(
            *m_container, 1, [](QString, QStringList) -> QCoro::Task<bool> { co_return false; });
    }

    void cleanup() {
        m_composer.reset();
        m_container.reset();
    }

    void upEditsOnlyFromAnEmptyField() {
        ComposerTextEdit* field = m_composer->field();
        QSignalSpy edit(m_composer.get(), &MessageComposer::editLastRequested);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(edit.count(), 1);

        field->setPlainText(QStringLiteral("a\nb"));
        QTest::keyClick(field, Qt::Key_Up); // moves the caret within the text
        QCOMPARE(edit.count(), 1);
        QCOMPARE(field->toPlainText(), QStringLiteral("a\nb"));

        field->clear();
        QInputMethodEvent preedit(QStringLiteral("か"), {});
        QCoreApplication::sendEvent(field, &preedit);
        QVERIFY(field->isComposing());
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(edit.count(), 1);
    }

    void escapeDropsTheQuote() {
        QSignalSpy dismiss(m_composer.get(), &MessageComposer::quoteDismissRequested);
        QTest::keyClick(m_composer->field(), Qt::Key_Escape);
        QCOMPARE(dismiss.count(), 1);
    }
};

QTEST_MAIN(TestComposerKeys)
#include "test_composer_keys.moc"
