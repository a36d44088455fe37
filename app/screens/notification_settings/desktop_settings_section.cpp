/*
 * Builds a form of per-computer settings: theme and zoom choices bound to ThemeService, a send-key
 * choice bound to SendKeySetting, and a start-at-login check box backed by an AutostartEntry. Each
 * combo box stores the enum value or percent as item data. A user's choice writes through the
 * service, and the service's changed signal writes the selection back, so the widgets follow
 * changes made elsewhere. After each click the check box is set again from the entry on disk.
 */
#include "screens/notification_settings/desktop_settings_section.h"

#include "container/provider_container.h"
#include "providers/preference_providers.h"
#include "services/platform/autostart_entry.h"
#include "services/preferences/send_key_setting.h"
#include "services/preferences/theme_service.h"
#include "theme/app_theme.h"
#include "theme/theme_notifier.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmio {

DesktopSettingsSection::DesktopSettingsSection(ProviderContainer& container, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("desktopSettings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    auto* heading = new QLabel(QStringLiteral("この PC の設定"), this);
    heading->setFont(appTheme().font(TextRole::Body, QFont::DemiBold));
    column->addWidget(heading);
    auto* form = new QFormLayout();
    // The theme rows are added first, so theme and text size come above the send key in the form.
    addAppearanceRows(form, container.read(themeServiceProvider));

    // The lambdas below hold this reference, so the setting must outlive the section.
    SendKeySetting& sendKey = container.read(sendKeySettingProvider);
    m_sendKey = new QComboBox(this);
    m_sendKey->setObjectName(QStringLiteral("sendKeyChoice"));
    m_sendKey->setAccessibleName(QStringLiteral("送信キー"));
    for (const SendKey value : {SendKey::Enter, SendKey::CtrlEnter})
        m_sendKey->addItem(SendKeySetting::labelOf(value), int(value));
    m_sendKey->setCurrentIndex(m_sendKey->findData(int(sendKey.value())));
    // activated fires only for the user's choice, so the setCurrentIndex calls made by the changed
    // handler do not write back and loop.
    connect(m_sendKey, &QComboBox::activated, this, [this, &sendKey](int index) {
        sendKey.setValue(SendKey(m_sendKey->itemData(index).toInt()));
    });
    connect(&sendKey, &SendKeySetting::changed, this,
            [this](SendKey value) { m_sendKey->setCurrentIndex(m_sendKey->findData(int(value))); });
    auto* sendKeyLabel = new QLabel(QStringLiteral("送信キー"), this);
    sendKeyLabel->setBuddy(m_sendKey);
    form->addRow(sendKeyLabel, m_sendKey);
    column->addLayout(form);

    // The entry on disk is the truth: the switch shows whether it is there.
    const AutostartEntry entry(container.config().applicationId,
                               QCoreApplication::applicationFilePath());
    m_startAtLogin = new QCheckBox(QStringLiteral("ログイン時に起動"), this);
    m_startAtLogin->setObjectName(QStringLiteral("startAtLogin"));
    m_startAtLogin->setAccessibleName(m_startAtLogin->text());
    m_startAtLogin->setAccessibleDescription(
        QStringLiteral("デスクトップへのログイン時に トレイ で 起動します"));
    m_startAtLogin->setChecked(entry.isEnabled());
    // clicked is not emitted by setChecked, so setting the box again below does not start another
    // write.
    connect(m_startAtLogin, &QCheckBox::clicked, this, [this, entry](bool on) {
        if (!entry.setEnabled(on))
            Toast::show(this, QStringLiteral("保存失敗: 自動起動の設定を書き込めませんでした"));
        // After a failed write the box goes back to what is on disk. For example, a click to turn
        // it on that cannot be written leaves the box unchecked.
        m_startAtLogin->setChecked(entry.isEnabled());
    });
    column->addWidget(m_startAtLogin);
}

// Creates a combo box, names it for lookup, and adds it to the form with its label as buddy.
QComboBox* DesktopSettingsSection::addChoice(QFormLayout* form, const QString& name,
                                             const QString& label) {
    auto* choice = new QComboBox(this);
    choice->setObjectName(name);
    choice->setAccessibleName(label);
    auto* text = new QLabel(label, this);
    text->setBuddy(choice);
    form->addRow(text, choice);
    return choice;
}

void DesktopSettingsSection::addAppearanceRows(QFormLayout* form, ThemeService& theme) {
    m_theme = addChoice(form, QStringLiteral("themeChoice"), QStringLiteral("テーマ"));
    for (const ThemeChoice value : {ThemeChoice::Desktop, ThemeChoice::Light, ThemeChoice::Dark})
        m_theme->addItem(ThemeService::labelOf(value), int(value));
    connect(m_theme, &QComboBox::activated, this, [this, &theme](int index) {
        theme.setChoice(ThemeChoice(m_theme->itemData(index).toInt()));
    });

    m_zoom = addChoice(form, QStringLiteral("zoomChoice"), QStringLiteral("文字の大きさ"));
    for (const int percent : ThemeService::zoomSteps())
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent);
    connect(m_zoom, &QComboBox::activated, this,
            [this, &theme](int index) { theme.setZoomPercent(m_zoom->itemData(index).toInt()); });

    // Sets both combo boxes from the service. It runs once now and again on each change.
    const auto show = [this, &theme] {
        m_theme->setCurrentIndex(m_theme->findData(int(theme.choice())));
        m_zoom->setCurrentIndex(m_zoom->findData(theme.zoomPercent()));
    };
    show();
    connect(&theme, &ThemeService::changed, this, show);
}

} // namespace velmio
