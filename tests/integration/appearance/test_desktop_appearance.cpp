// The desktop's light or dark preference over a private session bus: a stand-in portal answers
// the read at start (as a current portal and as an older one that only knows Read), changes it
// live, and sends what the client does not understand; the theme choice and the text zoom
// built on it are kept in the preferences and applied to the whole application at once.
#include "keyring_fixture.h"
#include "services/platform/desktop_color_scheme.h"
#include "services/preferences/theme_service.h"
#include "shell/sidebar/sidebar_view.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "wait.h"
#include "widgets/icon_view.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers the two enums with the meta-type system, so QTest::addColumn, QFETCH and QCOMPARE can
// carry ColorSchemePreference and ThemeChoice as data-column values.
Q_DECLARE_METATYPE(velmio::ColorSchemePreference)
Q_DECLARE_METATYPE(velmio::ThemeChoice)

using namespace velmio;
using namespace std::chrono_literals;

namespace {

// The fake portal answers only this namespace and key. ReadOne refuses any other pair, and
// change() stores a value only for this pair.
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// Answers the Settings interface as xdg-desktop-portal does; an "old" portal knows only Read,
// which wraps the value in one more variant.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The portal gets its own connection, named "portal" in initTestCase. Its signals and replies
    // therefore come from a different bus peer than the "client" connections the readers use.
    explicit FakeSettingsPortal(QDBusConnection bus)
        : m_bus(std::move(bus)) {}

    // The value that Read and ReadOne return. The default 0u reads as NoPreference. init() resets
    // it before each test, because the portal lives for the whole test case.
    QVariant value = 0u;
    // When true, ReadOne fails with UnknownMethod, so a reader only gets an answer by falling back
    // to Read.
    bool old = false;

    // Emits SettingChanged for any namespace and key, but stores the value only for the appearance
    // color-scheme pair. This lets a test send changes the client must ignore without changing
    // what later reads return.
    void change(const QString& nameSpace, const QString& key, const QVariant& newValue) {
        if (nameSpace == appearance && key == colorScheme)
            value = newValue;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        // The new value is wrapped in a QDBusVariant, so it goes on the wire as a D-Bus variant
        // argument after the two strings.
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(newValue));
        m_bus.send(signal);
    }

public Q_SLOTS:
    // Qt passes the incoming call as the trailing QDBusMessage parameter. An older portal is
    // refused with UnknownMethod, and an unknown pair with InvalidArgs.
    QDBusVariant ReadOne(const QString& nameSpace, const QString& key, const QDBusMessage& call) {
        if (old || nameSpace != appearance || key != colorScheme) {
            // With a delayed reply, Qt does not send the slot's return value, so the error reply
            // sent next is the only answer the caller gets.
            call.setDelayedReply(true);
            m_bus.send(
                call.createErrorReply(old ? QDBusError::UnknownMethod : QDBusError::InvalidArgs,
                                      QStringLiteral("no such setting")));
            // This empty value is discarded because the reply was marked delayed.
            return {};
        }
        return QDBusVariant(value);
    }
    // Read ignores the namespace and key and nests the value in one more variant. A reader falling
    // back to Read must unwrap twice. For example, 1u arrives as a variant holding a variant
    // holding 1.
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        Q_UNUSED(nameSpace);
        Q_UNUSED(key);
        return QDBusVariant(QVariant::fromValue(QDBusVariant(value)));
    }

private:
    QDBusConnection m_bus;
};

} // namespace

class TestDesktopAppearance : public QObject {
    Q_OBJECT

    test::KeyringFixture m_bus{test::KeyringFixture::Mode::EmptyBus};
    // The portal is created in initTestCase, after the bus has started, and kept for every test in
    // the class.
    std::unique_ptr<FakeSettingsPortal> m_portal;
    QTemporaryDir m_folder;

    // connectToBus with an existing connection name returns that connection, so every reader in
    // the tests shares one "client" connection.
    QDBusConnection clientBus() {
        return QDBusConnection::connectToBus(m_bus.busAddress(), QStringLiteral("client"));
    }

    // The scheme as a new reader sees it once its first read is answered.
    ColorSchemePreference readAtStart() {
        // A fresh reader sends its start read on construction. The wait spins the event loop until
        // the fake portal's reply has been handled.
        DesktopColorScheme scheme(clientBus());
        test::waitUntil([&] { return scheme.isAnswered(); });
        return scheme.value();
    }

    // init() deletes this file, so each test starts with no remembered tone, choice or zoom.
    QString preferences() const { return m_folder.filePath(QStringLiteral("preferences.ini")); }

private Q_SLOTS:
    void initTestCase() {
        // The fixture's EmptyBus mode provides a private bus, and its address is used for both the
        // portal and client connections.
        QVERIFY2(m_bus.start(), qPrintable(m_bus.error()));
        QDBusConnection bus =
            QDBusConnection::connectToBus(m_bus.busAddress(), QStringLiteral("portal"));
        m_portal = std::make_unique<FakeSettingsPortal>(bus);
        bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), m_portal.get(),
                           QDBusConnection::ExportAllSlots);
        // Claiming the well-known portal name routes clients that address the desktop portal to
        // this fake object.
        bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    void init() {
        m_portal->value = 0u;
        m_portal->old = false;
        QFile::remove(preferences());
    }

    // The rows map 1u to dark, 2u to light and 0u to no preference. The older-portal row needs the
    // Read fallback. An unknown number and a text value both end as NoPreference.
    void theSchemeAtStart_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("old");
        QTest::addColumn<ColorSchemePreference>("expected");
        QTest::newRow("dark") << QVariant(1u) << false << ColorSchemePreference::PreferDark;
        QTest::newRow("light") << QVariant(2u) << false << ColorSchemePreference::PreferLight;
        QTest::newRow("none") << QVariant(0u) << false << ColorSchemePreference::NoPreference;
        QTest::newRow("older portal, dark")
            << QVariant(1u) << true << ColorSchemePreference::PreferDark;
        QTest::newRow("unknown number")
            << QVariant(7u) << false << ColorSchemePreference::NoPreference;
        QTest::newRow("a text") << QVariant(QStringLiteral("dark")) << false
                                << ColorSchemePreference::NoPreference;
    }
    void theSchemeAtStart() {
        QFETCH(QVariant, value);
        QFETCH(bool, old);
        QFETCH(ColorSchemePreference, expected);
        m_portal->value = value;
        m_portal->old = old;
        QCOMPARE(readAtStart(), expected);
    }

    // Signals on one connection arrive in order. The unrelated namespace and the unrelated key
    // come before the real change, and the counts of 1 and then 2 expect them to raise no changed
    // signal.
    void changesAreFollowedLive() {
        DesktopColorScheme scheme(clientBus());
        QSignalSpy changed(&scheme, &DesktopColorScheme::changed);
        // The start read is answered before any live change, so its reply cannot overwrite a later
        // SettingChanged value.
        QVERIFY(test::waitUntil([&] { return scheme.isAnswered(); }));
        m_portal->change(QStringLiteral("org.gnome.desktop.interface"), colorScheme, 1u);
        m_portal->change(appearance, QStringLiteral("accent-color"), 1u);
        m_portal->change(appearance, colorScheme, 1u);
        QVERIFY(test::waitUntil([&] { return changed.count() == 1; }));
        QCOMPARE(scheme.value(), ColorSchemePreference::PreferDark);
        m_portal->change(appearance, colorScheme, 2u);
        QVERIFY(test::waitUntil([&] { return changed.count() == 2; }));
        QCOMPARE(scheme.value(), ColorSchemePreference::PreferLight);
    }

    // Until the desktop answers at start, the tone it gave last time shows (no light flash
    // for a dark desktop); its answer then wins and is kept for the next start.
    void theLastDesktopToneShowsUntilTheDesktopAnswers() {
        // First service: nothing is stored yet, so it shows Light until the desktop's dark answer
        // arrives and is remembered. Second service: it starts Dark from that record, then the
        // light answer wins. Third service: it starts Light from the newer record.
        m_portal->value = 1u;
        {
            ThemeService service(preferences(), new DesktopColorScheme(clientBus()));
            QCOMPARE(service.tone(), ThemeTone::Light); // nothing remembered yet
            QVERIFY(test::waitUntil([&] { return service.tone() == ThemeTone::Dark; }));
        }
        m_portal->value = 2u;
        ThemeService service(preferences(), new DesktopColorScheme(clientBus()));
        QCOMPARE(service.tone(), ThemeTone::Dark); // as last time, before the answer
        QVERIFY(test::waitUntil([&] { return service.tone() == ThemeTone::Light; }));
        ThemeService next(preferences(), new DesktopColorScheme(clientBus()));
        QCOMPARE(next.tone(), ThemeTone::Light);
    }

    void withoutAPortalTheToneIsLight() {
        // No bus listens at this path, so the connection stays disconnected. No answer ever comes,
        // and the tone stays at its Light default.
        QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent"), QStringLiteral("none"));
        ThemeService service(preferences(), new DesktopColorScheme(none));
        QCOMPARE(service.tone(), ThemeTone::Light);
    }

    // The choice wins over the desktop; "desktop" follows it live and applies at once.
    void theChoiceAndTheDesktop() {
        ThemeService service(preferences(), new DesktopColorScheme(clientBus()));
        // apply() installs the theme application-wide. The sidebar and icon are built after it, so
        // they start from the current theme.
        service.apply();
        SidebarView sidebar;
        IconView mark(VectorIcon::Dot, &AppTheme::hint, 16); // keeps its role, not the colour
        // Samples the centre pixel of the 16-pixel icon. After a tone change, the icon must
        // repaint with the new theme's hint colour.
        const auto markColour = [&] { return mark.grab().toImage().pixelColor(8, 8); };
        QCOMPARE(markColour(), appTheme().hint);
        // The spy starts after apply(), so it counts only the desktop-driven change below.
        QSignalSpy notified(&ThemeNotifier::instance(), &ThemeNotifier::changed);

        // The choice defaults to following the desktop, so the portal's dark value switches the
        // whole application to the dark tone.
        m_portal->change(appearance, colorScheme, 1u);
        QVERIFY(test::waitUntil([&] { return appTheme().tone == ThemeTone::Dark; }));
        QCOMPARE(notified.count(), 1);
        // The sidebar's style sheet must contain the new theme's sidebar background, so the change
        // must reach widgets styled by style sheet as well as those using the palette.
        QVERIFY(sidebar.styleSheet().contains(appTheme().sidebar.background.name()));
        QCOMPARE(QApplication::palette().color(QPalette::Base),
                 buildAppTheme(ThemeTone::Dark).surface);
        QCOMPARE(markColour(), buildAppTheme(ThemeTone::Dark).hint);

        // setChoice applies synchronously, so the tone is checked straight away, without waiting.
        service.setChoice(ThemeChoice::Light);
        QCOMPARE(appTheme().tone, ThemeTone::Light);
        // A default-constructed AppTheme holds the light values compared here.
        QCOMPARE(QApplication::palette().color(QPalette::Base), AppTheme{}.surface);
        QVERIFY(sidebar.styleSheet().contains(AppTheme{}.sidebar.background.name()));
        m_portal->change(appearance, colorScheme, 2u);
        m_portal->change(appearance, colorScheme, 1u);
        // The test has nothing to wait for, because nothing may change. The fixed pause gives both
        // desktop signals time to arrive and be ignored.
        QTest::qWait(100);
        QCOMPARE(appTheme().tone, ThemeTone::Light); // the user's choice holds

        // Returning to Desktop applies, at once, the dark value the portal sent while the choice
        // was Light.
        service.setChoice(ThemeChoice::Desktop);
        QCOMPARE(appTheme().tone, ThemeTone::Dark);
        // QDBusConnection(QString()) is a connection that was never opened. The new service's
        // choice therefore comes only from the preferences file, which shows setChoice stored it.
        QCOMPARE(ThemeService(preferences(), new DesktopColorScheme(QDBusConnection(QString())))
                     .choice(),
                 ThemeChoice::Desktop);
        service.setChoice(ThemeChoice::Dark);
        QCOMPARE(ThemeService(preferences(), new DesktopColorScheme(QDBusConnection(QString())))
                     .choice(),
                 ThemeChoice::Dark);
        // Leaves the application-wide theme light, matching AppTheme{}, for the tests that follow.
        service.setChoice(ThemeChoice::Light);
    }

    void zoomSteps() {
        ThemeService service(preferences(), new DesktopColorScheme(QDBusConnection(QString())));
        service.apply();
        // These 100% sizes are the reference values for the 200% and reset checks below.
        const qreal body = QApplication::font().pointSizeF();
        const int bodyPixels = appTheme().timeline.bodyPixelSize;
        // A title with a font of its own, inside it a caption made bold: each grows once.
        QLabel title(QStringLiteral("タイトル"));
        title.setFont(appTheme().font(TextRole::Title));
        title.show();
        // The caption is a child of the title, with its font changed only to bold. It must still
        // scale by exactly 1.5 rather than compounding its parent's zoom.
        QLabel caption(&title);
        QFont bold = caption.font();
        bold.setBold(true);
        caption.setFont(bold);
        const qreal titleSize = title.font().pointSizeF();
        const qreal captionSize = caption.font().pointSizeF();
        service.setZoomPercent(150);
        title.ensurePolished();
        // Lets the font changes that setZoomPercent posts reach the labels before they are
        // measured.
        QCoreApplication::processEvents();
        QVERIFY(qFuzzyCompare(title.font().pointSizeF(), titleSize * 1.5));
        QVERIFY(qFuzzyCompare(caption.font().pointSizeF(), captionSize * 1.5));
        QVERIFY(caption.font().bold());
        service.resetZoom();
        QVERIFY(qFuzzyCompare(title.font().pointSizeF(), titleSize));
        // Ten zoomIn calls go past the top, so the zoom stops at 200. Twenty zoomOut calls stop at
        // 80, and one zoomIn from 80 gives 90.
        for (int i = 0; i < 10; ++i)
            service.zoomIn();
        QCOMPARE(service.zoomPercent(), 200);
        QVERIFY(qFuzzyCompare(QApplication::font().pointSizeF(), body * 2));
        // Pixel-based metrics scale with the zoom too. At 200%, both the timeline body pixels and
        // the row height double.
        QCOMPARE(appTheme().timeline.bodyPixelSize, bodyPixels * 2);
        QCOMPARE(appTheme().rowHeight, AppTheme{}.rowHeight * 2);
        for (int i = 0; i < 20; ++i)
            service.zoomOut();
        QCOMPARE(service.zoomPercent(), 80);
        service.zoomIn();
        QCOMPARE(service.zoomPercent(), 90);
        // A fresh service starts at 90, so every step is written to the preferences file.
        QCOMPARE(ThemeService(preferences(), new DesktopColorScheme(QDBusConnection(QString())))
                     .zoomPercent(),
                 90);
        service.resetZoom();
        QVERIFY(qFuzzyCompare(QApplication::font().pointSizeF(), body));
    }

    // A hand-edited store never gives a zoom outside the steps, nor an unknown choice.
    void editedPreferences_data() {
        QTest::addColumn<QVariant>("theme");
        QTest::addColumn<QVariant>("zoom");
        QTest::addColumn<ThemeChoice>("choice");
        QTest::addColumn<int>("percent");
        QTest::newRow("far too large")
            << QVariant("dark") << QVariant(5000) << ThemeChoice::Dark << 200;
        QTest::newRow("far too small")
            << QVariant("light") << QVariant(-3) << ThemeChoice::Light << 80;
        QTest::newRow("between steps")
            << QVariant("DARK") << QVariant(130) << ThemeChoice::Desktop << 125;
        QTest::newRow("not a number")
            << QVariant("sepia") << QVariant("big") << ThemeChoice::Desktop << 100;
    }
    void editedPreferences() {
        QFETCH(QVariant, theme);
        QFETCH(QVariant, zoom);
        QFETCH(ThemeChoice, choice);
        QFETCH(int, percent);
        {
            // The block scope destroys the QSettings object, which writes the file before
            // ThemeService reads it.
            QSettings edited(preferences(), QSettings::IniFormat);
            edited.setValue(ThemeService::themeKey, theme);
            edited.setValue(ThemeService::zoomKey, zoom);
        }
        ThemeService service(preferences(), new DesktopColorScheme(QDBusConnection(QString())));
        QCOMPARE(service.choice(), choice);
        QCOMPARE(service.zoomPercent(), percent);
    }
};

QTEST_MAIN(TestDesktopAppearance)
#include "test_desktop_appearance.moc"
