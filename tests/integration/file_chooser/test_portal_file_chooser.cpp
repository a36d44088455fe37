// The desktop portal's file chooser over a private session bus: a stand-in portal answers the
// request (chosen files, a cancelled dialog, files that are not local), and once it has gone
// the caller is told to use its own dialog.
#include "keyring_fixture.h"
#include "services/platform/portal_file_chooser.h"
#include "wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// Answers OpenFile the way xdg-desktop-portal does: the request's path from the caller's name
// and token at once, the user's choice later as the request's Response signal.
class FakeFileChooser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
public:
    explicit FakeFileChooser(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    // What the user does in the next dialog.
    void setAnswer(uint response, QStringList uris) {
        m_response = response;
        m_uris = std::move(uris);
    }

    QString title;
    QVariantMap options;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString&, const QString& dialogTitle,
                             const QVariantMap& dialogOptions, const QDBusMessage& call) {
        title = dialogTitle;
        options = dialogOptions;
        QString sender = call.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, dialogOptions.value(QStringLiteral("handle_token")).toString());
        QMetaObject::invokeMethod(
            this,
            [this, path] {
                QDBusMessage answer = QDBusMessage::createSignal(
                    path, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"));
                answer << m_response << QVariantMap{{QStringLiteral("uris"), m_uris}};
                m_bus.send(answer);
            },
            Qt::QueuedConnection);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    uint m_response = 0;
    QStringList m_uris;
};

using Choice = std::optional<std::optional<QStringList>>;

// A coroutine of its own, its state in parameters: a lambda's captures would be gone before
// it resumes.
QCoro::Task<> chooseInto(Choice* result, QString folder) {
    *result = co_await PortalFileChooser::openFiles(QStringLiteral("ファイルを添付"),
                                                    std::move(folder), 0);
}

std::optional<QStringList> choose(const QString& folder) {
    Choice result;
    auto task = chooseInto(&result, folder);
    if (!test::waitUntil([&] { return result.has_value(); }, 10s))
        return QStringList{QStringLiteral("no answer")};
    return *result;
}

} // namespace

class TestPortalFileChooser : public QObject {
    Q_OBJECT

    test::KeyringFixture m_bus{test::KeyringFixture::Mode::EmptyBus};
    std::unique_ptr<FakeFileChooser> m_portal;

    // One stand-in portal for every answer, on a connection of its own, registered before the
    // client first asks for it, as a desktop's portal is.
    FakeFileChooser& fakePortal() {
        if (!m_portal) {
            QDBusConnection bus =
                QDBusConnection::connectToBus(m_bus.busAddress(), QStringLiteral("portal"));
            m_portal = std::make_unique<FakeFileChooser>(bus);
            bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                               QDBusConnection::ExportAllSlots);
            bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
        }
        return *m_portal;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
        fakePortal();
    }

    void thePortalsAnswer_data() {
        QTest::addColumn<uint>("response");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("chosen") << 0u
                                << QStringList{QStringLiteral("file:///tmp/%E8%B3%87%E6%96%99.pdf"),
                                               QStringLiteral("file:///tmp/b.png")}
                                << QStringList{QStringLiteral("/tmp/資料.pdf"),
                                               QStringLiteral("/tmp/b.png")};
        QTest::newRow("cancelled")
            << 1u << QStringList{QStringLiteral("file:///tmp/a")} << QStringList{};
        QTest::newRow("only local files") << 0u
                                          << QStringList{QStringLiteral("https://example.test/a"),
                                                         QStringLiteral("file:///tmp/c.txt")}
                                          << QStringList{QStringLiteral("/tmp/c.txt")};
    }
    void thePortalsAnswer() {
        QFETCH(uint, response);
        QFETCH(QStringList, uris);
        QFETCH(QStringList, files);
        FakeFileChooser& portal = fakePortal();
        portal.setAnswer(response, uris);
        QCOMPARE(choose(QStringLiteral("/tmp")), std::optional<QStringList>(files));
        QCOMPARE(portal.title, QStringLiteral("ファイルを添付"));
        QCOMPARE(portal.options.value(QStringLiteral("multiple")).toBool(), true);
        // The folder goes as the portal wants paths: bytes ending in NUL.
        QCOMPARE(portal.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray("/tmp", 5));
    }

    // Last: once the portal has gone, the caller is told to use its own dialog.
    void withoutAPortalTheCallerUsesItsOwnDialog() {
        QDBusConnection(QStringLiteral("portal"))
            .unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QCOMPARE(choose(QString()), std::nullopt);
    }
};

QTEST_MAIN(TestPortalFileChooser)
#include "test_portal_file_chooser.moc"
