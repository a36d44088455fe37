#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

namespace velmio {

// The desktop's light or dark preference, as the XDG desktop portal's Settings interface
// tells it ("org.freedesktop.appearance", "color-scheme").
enum class ColorSchemePreference { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

// Reads the desktop's colour scheme once at start and follows its changes. Without a portal,
// or with an answer it does not understand, the preference is "none" (the light tone).
class DesktopColorScheme : public QObject {
    Q_OBJECT
public:
    explicit DesktopColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                                QObject* parent = nullptr);

    ColorSchemePreference value() const { return m_value; }
    // Whether the first read has been answered (or failed): until then `value` is a guess.
    bool isAnswered() const { return m_answered; }

    // The portal's value (possibly wrapped in variants, as older portals send it).
    static ColorSchemePreference fromPortal(const QVariant& value);

Q_SIGNALS:
    void changed(velmio::ColorSchemePreference value);
    // The first read was answered or failed; `value` is the desktop's from now on.
    void answered();

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& method);
    void take(ColorSchemePreference value);
    void markAnswered();

    QDBusConnection m_bus;
    ColorSchemePreference m_value = ColorSchemePreference::NoPreference;
    bool m_answered = false;
};

} // namespace velmio
