#pragma once

#include "services/platform/desktop_color_scheme.h"
#include "theme/app_theme.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QSettings;

namespace velmio {

// Which tone the user wants: the desktop's, or one of the two whatever the desktop says.
enum class ThemeChoice { Desktop, Light, Dark };

// The user's theme choice and text zoom, kept in the preferences store under "appearance/",
// and the desktop's preference it follows. It builds and applies the theme whenever one of
// them changes; screens follow the theme through ThemeNotifier.
class ThemeService : public QObject {
    Q_OBJECT
public:
    static inline const QString themeKey = QStringLiteral("appearance/theme");
    static inline const QString zoomKey = QStringLiteral("appearance/zoom");
    // The desktop's tone as last seen, shown at start until the desktop answers again.
    static inline const QString desktopToneKey = QStringLiteral("appearance/desktop-tone");
    static constexpr int defaultZoom = 100;
    // The zoom steps in percent, smallest to largest.
    static const QList<int>& zoomSteps();

    // `settingsPath` empty: the user's preferences store of the program; otherwise an INI
    // file at that path (tests). `desktop` (which the service takes as its child) null: the
    // session bus's desktop portal.
    explicit ThemeService(QString settingsPath = {}, DesktopColorScheme* desktop = nullptr,
                          QObject* parent = nullptr);
    ~ThemeService() override;

    ThemeChoice choice() const { return m_choice; }
    void setChoice(ThemeChoice choice);
    // The tone in force: the choice, or the desktop's preference (light without one).
    ThemeTone tone() const;

    int zoomPercent() const { return m_zoom; }
    void setZoomPercent(int percent); // the nearest step
    void zoomIn();
    void zoomOut();
    void resetZoom() { setZoomPercent(defaultZoom); }

    // Builds the theme of the current tone and zoom and applies it to the application.
    void apply();

    // "デスクトップに合わせる", "ライト" or "ダーク".
    static QString labelOf(ThemeChoice choice);
    // "文字の大きさ 125 %".
    static QString zoomLabel(int percent);

Q_SIGNALS:
    void changed();

private:
    QSettings& settings();
    void store(const QString& key, const QVariant& value);
    // Applies the theme again (once applied) if the tone or zoom in force is not the one
    // shown, and tells the followers of any change.
    void update(bool choiceChanged = false);
    ThemeTone desktopTone() const;
    void rememberDesktopTone();

    QString m_settingsPath;
    std::unique_ptr<QSettings> m_settings;
    DesktopColorScheme* m_desktop = nullptr;
    ThemeChoice m_choice = ThemeChoice::Desktop;
    int m_zoom = defaultZoom;
    ThemeTone m_shownTone = ThemeTone::Light;
    int m_shownZoom = defaultZoom;
    bool m_applied = false;
    ThemeTone m_rememberedDesktopTone = ThemeTone::Light;
};

} // namespace velmio
