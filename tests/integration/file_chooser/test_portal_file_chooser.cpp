// The desktop portal's file chooser over a private session bus: a stand-in portal answers the
// request (chosen files, a cancelled dialog, files that are not local), and without a portal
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
    FakeFileChooser(QDBusConnection bus, uint response, QStringList uris)
        : m_bus(std::move(bus))
        , m_response(response)
        , m_uris(std::move(uris)) {}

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
    uint m_response;
    QStringList m_uris;
};

std::optional<QStringList> choose(const QString& folder) {
    std::optional<std::optional<QStringList>> result;
    auto task = [&]() -> QCoro::Task<> {
        result = co_await PortalFileChooser::openFiles(QStringLiteral("ファイルを添付"), folder, 0);
    }();
    if (!test::waitUntil([&] { return result.has_value(); }, 10s))
        return QStringList{QStringLiteral("no answer")};
    return *result;
}

} // namespace

class TestPortalFileChooser : public QObject {
    Q_OBJECT

    test::KeyringFixture m_bus{test::KeyringFixture::Mode::EmptyBus};

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_bus.start(), qPrintable(m_bus.error())); }

    void withoutAPortalTheCallerUsesItsOwnDialog() { QCOMPARE(choose(QString()), std::nullopt); }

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
        QDBusConnection portalBus = QDBusConnection::connectToBus(
            m_bus.busAddress(), QStringLiteral("portal-%1").arg(QTest::currentDataTag()));
        FakeFileChooser portal(portalBus, response, uris);
        QVERIFY(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                         QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        QCOMPARE(choose(QStringLiteral("/tmp")), std::optional<QStringList>(files));
        QCOMPARE(portal.title, QStringLiteral("ファイルを添付"));
        QCOMPARE(portal.options.value(QStringLiteral("multiple")).toBool(), true);
        // The folder goes as the portal wants paths: bytes ending in NUL.
        QCOMPARE(portal.options.value(QStringLiteral("current_folder")).toByteArray(),
                 QByteArray("/tmp", 5));

        portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(portalBus.name());
    }
};

QTEST_MAIN(TestPortalFileChooser)
#include "test_portal_file_chooser.moc"
