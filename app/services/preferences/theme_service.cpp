/*
 * Keeps the theme choice and text zoom in the preferences store and works out the tone in force,
 * following a DesktopColorScheme when the choice is Desktop. Every change, from a setter or from
 * the desktop's changed and answered signals, goes through update. It compares the tone and zoom
 * in force with those last shown, reapplies the theme once apply has run, and emits changed. The
 * desktop's tone is stored too, so the next start can show it before the portal answers.
 */
#include "services/preferences/theme_service.h"

#include "core/log.h"
#include "core/user_preferences.h"

#include <QApplication>
#include <QSettings>

#include <algorithm>
#include <cstdlib>

namespace velmio {

namespace {

constexpr LogTag log("[Preferences]");

const QString desktopValue = QStringLiteral("desktop");
const QString lightValue = QStringLiteral("light");
const QString darkValue = QStringLiteral("dark");

ThemeChoice choiceOf(const QString& value) {
    if (value == lightValue)
        return ThemeChoice::Light;
    if (value == darkValue)
        return ThemeChoice::Dark;
    return ThemeChoice::Desktop; // missing or edited: the default
}

QString valueOf(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::Light:
        return lightValue;
    case ThemeChoice::Dark:
        return darkValue;
    case ThemeChoice::Desktop:
        break;
    }
    return desktopValue;
}

int nearestStep(int percent) {
    const QList<int>& steps = ThemeService::zoomSteps();
    // min_element keeps the first of two equally near steps, so 95 becomes 90 and 130 becomes 125.
    return *std::min_element(steps.begin(), steps.end(), [percent](int a, int b) {
        return std::abs(a - percent) < std::abs(b - percent);
    });
}

} // namespace

const QList<int>& ThemeService::zoomSteps() {
    static const QList<int> steps{80, 90, 100, 110, 125, 150, 175, 200};
    return steps;
}

ThemeService::ThemeService(QString settingsPath, DesktopColorScheme* desktop, QObject* parent)
    : QObject(parent)
    , m_settingsPath(std::move(settingsPath))
    , m_desktop(desktop ? desktop : new DesktopColorScheme(QDBusConnection::sessionBus(), this)) {
    // Taken as a child whether passed in or built here, so it is deleted with this service.
    m_desktop->setParent(this);
    m_choice = choiceOf(settings().value(themeKey).toString());
    bool isNumber = false;
    const int zoom = settings().value(zoomKey).toInt(&isNumber);
    // A stored zoom off the step list snaps to the nearest step, so 137 becomes 125; a missing or
    // non-number entry gives 100.
    m_zoom = isNumber ? nearestStep(zoom) : defaultZoom;
    // Only the dark value is read back; anything else leaves the light default.
    if (settings().value(desktopToneKey).toString() == darkValue)
        m_rememberedDesktopTone = ThemeTone::Dark;
    m_shownTone = tone();
    m_shownZoom = m_zoom;
    connect(m_desktop, &DesktopColorScheme::changed, this, [this] {
        rememberDesktopTone();
        update();
    });
    connect(m_desktop, &DesktopColorScheme::answered, this, [this] {
        rememberDesktopTone();
        update();
    });
}

ThemeService::~ThemeService() = default;

QSettings& ThemeService::settings() {
    if (!m_settings) {
        m_settings = m_settingsPath.isEmpty()
                         ? userPreferences()
                         : std::make_unique<QSettings>(m_settingsPath, QSettings::IniFormat);
    }
    return *m_settings;
}

void ThemeService::store(const QString& key, const QVariant& value) {
    settings().setValue(key, value);
    settings().sync();
    if (settings().status() != QSettings::NoError)
        log(QStringLiteral("appearance not stored: the preferences store could not be written"));
}

ThemeTone ThemeService::tone() const {
    switch (m_choice) {
    case ThemeChoice::Light:
        return ThemeTone::Light;
    case ThemeChoice::Dark:
        return ThemeTone::Dark;
    case ThemeChoice::Desktop:
        break;
    }
    return desktopTone();
}

// The portal answers after the window shows: until then the tone it gave last time, so that
// a dark desktop does not see the light tone flash at every start.
ThemeTone ThemeService::desktopTone() const {
    if (!m_desktop->isAnswered())
        return m_rememberedDesktopTone;
    return m_desktop->value() == ColorSchemePreference::PreferDark ? ThemeTone::Dark
                                                                   : ThemeTone::Light;
}

void ThemeService::rememberDesktopTone() {
    const ThemeTone tone = desktopTone();
    // Written when the tone differs or the key was never stored; before the portal answers,
    // desktopTone returns the remembered tone, so that case only stores it for the first time.
    if (tone == m_rememberedDesktopTone && settings().contains(desktopToneKey))
        return;
    m_rememberedDesktopTone = tone;
    store(desktopToneKey, tone == ThemeTone::Dark ? darkValue : lightValue);
}

void ThemeService::setChoice(ThemeChoice choice) {
    if (choice == m_choice)
        return;
    m_choice = choice;
    store(themeKey, valueOf(choice));
    // The flag makes update emit changed even when the tone stays the same, as when going from
    // Desktop on a dark desktop to Dark.
    update(true);
}

void ThemeService::setZoomPercent(int percent) {
    const int step = nearestStep(percent);
    if (step == m_zoom)
        return;
    m_zoom = step;
    store(zoomKey, step);
    update();
}

void ThemeService::zoomIn() {
    const QList<int>& steps = zoomSteps();
    // upper_bound finds the first step above the current one; at 200 there is none and nothing
    // changes.
    const auto next = std::upper_bound(steps.begin(), steps.end(), m_zoom);
    if (next != steps.end())
        setZoomPercent(*next);
}

void ThemeService::zoomOut() {
    const QList<int>& steps = zoomSteps();
    // m_zoom is always a step, so the one before lower_bound's is the next smaller step; at 80
    // nothing changes.
    const auto here = std::lower_bound(steps.begin(), steps.end(), m_zoom);
    if (here != steps.begin())
        setZoomPercent(*std::prev(here));
}

void ThemeService::update(bool choiceChanged) {
    const bool shown = tone() == m_shownTone && m_zoom == m_shownZoom;
    if (!shown) {
        m_shownTone = tone();
        m_shownZoom = m_zoom;
        // Before the first apply only the shown values are recorded.
        if (m_applied)
            apply();
    }
    if (!shown || choiceChanged)
        Q_EMIT changed();
}

void ThemeService::apply() {
    m_applied = true;
    // m_applied is set even without a QApplication, where nothing is applied; the zoom goes in as
    // a factor, 125 becoming 1.25.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyAppTheme(*application, buildAppTheme(tone(), m_zoom / 100.0));
}

QString ThemeService::labelOf(ThemeChoice choice) {
    switch (choice) {
    case ThemeChoice::Light:
        return QStringLiteral("ライト");
    case ThemeChoice::Dark:
        return QStringLiteral("ダーク");
    case ThemeChoice::Desktop:
        break;
    }
    return QStringLiteral("デスクトップに合わせる");
}

QString ThemeService::zoomLabel(int percent) {
    return QStringLiteral("文字の大きさ %1 %").arg(percent);
}

} // namespace velmio
