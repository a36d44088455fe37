/*
 * Keeps the composer's send key in memory and in the preferences store: the constructor reads it
 * once, and setValue writes it through and emits changed. The QSettings is opened lazily as a
 * child of this object.
 */
#include "services/preferences/send_key_setting.h"

#include "core/log.h"

#include <QSettings>

namespace velmio {

namespace {

constexpr LogTag log("[Preferences]");

const QString ctrlEnterValue = QStringLiteral("ctrl+enter");
const QString enterValue = QStringLiteral("enter");

} // namespace

SendKeySetting::SendKeySetting(QString settingsPath, QObject* parent)
    : QObject(parent)
    , m_settingsPath(std::move(settingsPath)) {
    // Anything but the one other choice (a missing or edited entry) keeps the default.
    m_value =
        settings().value(key).toString() == ctrlEnterValue ? SendKey::CtrlEnter : SendKey::Enter;
}

SendKeySetting::~SendKeySetting() = default;

QSettings& SendKeySetting::settings() {
    if (!m_settings) {
        // An empty path opens QSettings under the application's organisation and name; otherwise
        // the INI file at that path.
        m_settings = m_settingsPath.isEmpty()
                         ? new QSettings(this)
                         : new QSettings(m_settingsPath, QSettings::IniFormat, this);
    }
    return *m_settings;
}

void SendKeySetting::setValue(SendKey value) {
    if (value == m_value)
        return;
    m_value = value;
    settings().setValue(key, value == SendKey::CtrlEnter ? ctrlEnterValue : enterValue);
    settings().sync();
    // A failed write is only logged: the new value stays in force for this run and changed is
    // still emitted.
    if (settings().status() != QSettings::NoError)
        log(QStringLiteral("send key not stored: the preferences store could not be written"));
    Q_EMIT changed(value);
}

QString SendKeySetting::labelOf(SendKey value) {
    return value == SendKey::CtrlEnter ? QStringLiteral("Ctrl+Enter で送信")
                                       : QStringLiteral("Enter で送信");
}

} // namespace velmio
