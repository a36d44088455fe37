/*
 * Follows the desktop's light or dark preference through the XDG portal's Settings interface. The
 * constructor subscribes to SettingChanged and starts one asynchronous read with ReadOne, retrying
 * once with Read on portals that lack it. The read's reply and every later signal both go through
 * fromPortal and take, which stores the value and emits changed only when it differs. markAnswered
 * emits answered once, after the first read succeeds or fails, so listeners know the value is the
 * desktop's from then on.
 */
#include "services/platform/desktop_color_scheme.h"

#include "core/log.h"

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

#include <utility>

namespace velmio {

namespace {

constexpr LogTag log("[Appearance]");

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// Replies and signals carry the value as a variant, and Read (the older method) wraps it in
// one more; an answer may also arrive still marshalled.
QVariant unwrap(QVariant value) {
    // At most four layers are peeled; a value wrapped deeper comes back still wrapped and
    // fromPortal treats it as no preference. Read's answer, a variant inside a variant, needs two
    // passes before the uint shows.
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() &&
            value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.metaType() == QMetaType::fromType<QDBusArgument>())
            value = qdbus_cast<QDBusVariant>(value.value<QDBusArgument>()).variant();
        else
            break;
    }
    return value;
}

QString nameOf(ColorSchemePreference value) {
    switch (value) {
    case ColorSchemePreference::PreferDark:
        return QStringLiteral("dark");
    case ColorSchemePreference::PreferLight:
        return QStringLiteral("light");
    case ColorSchemePreference::NoPreference:
        break;
    }
    return QStringLiteral("no preference");
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus)) {
    if (!m_bus.isConnected()) {
        // m_answered is set directly, so no answered signal is sent; a caller sees isAnswered true
        // at once and the value stays NoPreference.
        log(QStringLiteral("no session bus: light tone"));
        m_answered = true;
        return;
    }
    // Only the portal's own signal counts: the service name binds it to the portal's owner.
    m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
                  this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    read(QStringLiteral("ReadOne"));
}

ColorSchemePreference DesktopColorScheme::fromPortal(const QVariant& value) {
    const QVariant plain = unwrap(value);
    const QMetaType type = plain.metaType();
    // Only an integer counts: a string, bool or double reaching here gives no preference.
    if (type != QMetaType::fromType<uint>() && type != QMetaType::fromType<int>())
        return ColorSchemePreference::NoPreference;
    switch (plain.toLongLong()) {
    case 1:
        return ColorSchemePreference::PreferDark;
    case 2:
        return ColorSchemePreference::PreferLight;
    default:
        return ColorSchemePreference::NoPreference;
    }
}

void DesktopColorScheme::read(const QString& method) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << appearanceNamespace << colorSchemeKey;
    // The watcher is a child of this object and deletes itself once finished, so a reply that
    // comes after this object is gone runs no lambda.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
                    // take runs before markAnswered so that answered's listeners already read the
                    // desktop's value.
                    take(fromPortal(reply.arguments().constFirst()));
                    markAnswered();
                    return;
                }
                // Portals before version 2 of the interface only know Read.
                if (method == QStringLiteral("ReadOne") &&
                    reply.errorName() ==
                        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                    // The retry leaves m_answered false; only its own reply, success or failure,
                    // marks the read answered, and it cannot retry again because the method is no
                    // longer ReadOne.
                    read(QStringLiteral("Read"));
                    return;
                }
                log(QStringLiteral("no colour scheme from the desktop portal (") +
                    reply.errorName() + QStringLiteral("): light tone"));
                markAnswered();
            });
}

void DesktopColorScheme::onSettingChanged(const QString& nameSpace, const QString& key,
                                          const QDBusVariant& value) {
    if (nameSpace == appearanceNamespace && key == colorSchemeKey)
        take(fromPortal(value.variant()));
}

void DesktopColorScheme::markAnswered() {
    if (std::exchange(m_answered, true))
        return;
    Q_EMIT answered();
}

void DesktopColorScheme::take(ColorSchemePreference value) {
    // An unchanged value neither logs nor signals; since m_value starts as NoPreference, a first
    // answer of 0 emits only answered, not changed.
    if (value == m_value)
        return;
    m_value = value;
    log(QStringLiteral("desktop colour scheme: ") + nameOf(value));
    Q_EMIT changed(value);
}

} // namespace velmio
