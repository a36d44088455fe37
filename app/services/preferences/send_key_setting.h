#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace velmio {

// Which key sends from the composer. With Enter, Shift+Enter breaks the line; with
// Ctrl+Enter, Enter (and Shift+Enter) break it.
enum class SendKey { Enter, CtrlEnter };

// The user's choice of the send key, kept in the preferences store under "composer/sendKey".
// Screens that show it follow `changed`.
class SendKeySetting : public QObject {
    Q_OBJECT
public:
    static inline const QString key = QStringLiteral("composer/sendKey");

    // `settingsPath` empty: the user's preferences store of the program; otherwise an INI
    // file at that path (tests).
    explicit SendKeySetting(QString settingsPath = {}, QObject* parent = nullptr);
    ~SendKeySetting() override;

    SendKey value() const { return m_value; }
    void setValue(SendKey value);

    // "Enter で送信" or "Ctrl+Enter で送信".
    static QString labelOf(SendKey value);

Q_SIGNALS:
    void changed(velmio::SendKey value);

private:
    QSettings& settings();

    QString m_settingsPath;
    QSettings* m_settings = nullptr;
    SendKey m_value = SendKey::Enter;
};

} // namespace velmio
