/*
 * Wraps the emoji picker in a bottom sheet. A choice from the picker is stored as chosenEmoji,
 * sent on as emojiChosen and accepts the dialog, while the picker's dismissal rejects it. open()
 * builds a sheet that deletes itself once closed, and each showing puts keyboard focus in the
 * picker's search field.
 */
#include "screens/chat/emoji/emoji_picker_sheet.h"

#include "screens/chat/emoji/emoji_picker.h"
#include "shell/adaptive_home_shell.h"
#include "theme/app_theme.h"
#include "widgets/focus_when_shown.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace velmio {

EmojiPickerSheet::EmojiPickerSheet(QWidget* parent)
    : BottomSheet(parent) {
    setObjectName(QStringLiteral("emojiPickerSheet"));
    setAccessibleName(QStringLiteral("絵文字を選ぶ"));
    setPlacement(AdaptiveHomeShell::sheetPlacementAround(parent));
    setSheetHeight(sheetHeight);
    m_picker = new EmojiPicker(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, appTheme().cardRadius / 2, 0, 0);
    layout->addWidget(m_picker);
    connect(m_picker, &EmojiPicker::chosen, this, [this](const QString& emoji) {
        // Stored before emitting and accepting, so chosenEmoji already holds the choice when
        // receivers of emojiChosen run.
        m_chosen = emoji;
        Q_EMIT emojiChosen(emoji);
        accept();
    });
    connect(m_picker, &EmojiPicker::dismissed, this, &QDialog::reject);
}

EmojiPickerSheet* EmojiPickerSheet::open(QWidget* parent) {
    auto* sheet = new EmojiPickerSheet(parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->show();
    return sheet;
}

void EmojiPickerSheet::showEvent(QShowEvent* event) {
    BottomSheet::showEvent(event);
    focusWhenShown(m_picker->searchField());
}

} // namespace velmio
