// "テーマ" and "文字の大きさ" in the settings of this computer: a choice applies the theme to
// the whole application at once and is kept; a change made elsewhere (the zoom keys) shows.
#include "artifacts.h"
#include "config/app_config.h"
#include "container/provider_container.h"
#include "providers/preference_providers.h"
#include "screens/notification_settings/desktop_settings_section.h"
#include "services/preferences/theme_service.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace velmio;

class TestAppearanceSettings : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString preferences() const { return m_dir.filePath(QStringLiteral("preferences.ini")); }

private Q_SLOTS:
    void choicesApplyAtOnceAndAreKept() {
        ProviderContainer container{AppConfig()};
        const QString file = preferences();
        container.overrideWith(themeServiceProvider, [file](ProviderContainer&) {
            return std::make_unique<ThemeService>(
                file, new DesktopColorScheme(QDBusConnection(QString())));
        });
        ThemeService& theme = container.read(themeServiceProvider);
        theme.apply();
        DesktopSettingsSection section(container);
        QComboBox* tone = section.themeChoice();
        QComboBox* zoom = section.zoomChoice();
        QCOMPARE(tone->currentText(), QStringLiteral("デスクトップに合わせる"));
        QCOMPARE(tone->accessibleName(), QStringLiteral("テーマ"));
        QCOMPARE(zoom->currentText(), QStringLiteral("100 %"));
        QCOMPARE(zoom->accessibleName(), QStringLiteral("文字の大きさ"));

        tone->setCurrentIndex(tone->findText(QStringLiteral("ダーク")));
        Q_EMIT tone->activated(tone->currentIndex());
        QCOMPARE(appTheme().tone, ThemeTone::Dark);
        QCOMPARE(QApplication::palette().color(QPalette::Window),
                 buildAppTheme(ThemeTone::Dark).pageBackground);
        zoom->setCurrentIndex(zoom->findText(QStringLiteral("150 %")));
        Q_EMIT zoom->activated(zoom->currentIndex());
        // The zoom is stored as a factor, so the "150 %" entry gives 1.5.
        QCOMPARE(appTheme().zoom, 1.5);
        // The heading's own font grew with the rest.
        auto* heading = section.findChild<QLabel*>();
        // `qFuzzyCompare` is used because the point sizes are floating point once they are scaled
        // by 1.5, so exact equality could fail.
        QVERIFY(qFuzzyCompare(heading->font().pointSizeF(), QApplication::font().pointSizeF()));
        section.resize(520, section.sizeHint().height());
        QVERIFY(section.grab().save(test::artifactPath(QStringLiteral("appearance-settings.png"))));

        // A fresh `QSettings` on the same file reads back what the service wrote: the theme as the
        // word "dark" and the zoom as a whole percent, 150 for the factor 1.5.
        QSettings kept(preferences(), QSettings::IniFormat);
        QCOMPARE(kept.value(ThemeService::themeKey).toString(), QStringLiteral("dark"));
        QCOMPARE(kept.value(ThemeService::zoomKey).toInt(), 150);

        // This calls the service directly, not the combo boxes, so the checks below show that both
        // combo boxes follow changes made elsewhere.
        theme.resetZoom(); // as Ctrl+0 does
        QCOMPARE(zoom->currentText(), QStringLiteral("100 %"));
        theme.setChoice(ThemeChoice::Light);
        QCOMPARE(tone->currentText(), QStringLiteral("ライト"));
        QCOMPARE(appTheme().tone, ThemeTone::Light);
    }
};

QTEST_MAIN(TestAppearanceSettings)
#include "test_appearance_settings.moc"
