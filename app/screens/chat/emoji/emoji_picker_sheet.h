#pragma once

#include "widgets/bottom_sheet.h"

namespace velmio {

class EmojiPicker;

// The emoji picker as a modal bottom sheet: 380 logical pixels high across the bottom of the
// window, with rounded top corners. Choosing an emoji closes it and reports the emoji;
// Escape closes it and reports nothing.
class EmojiPickerSheet : public BottomSheet {
    Q_OBJECT
public:
    static constexpr int sheetHeight = 380;

    explicit EmojiPickerSheet(QWidget* parent);

    // Shows a sheet over `parent`'s window that deletes itself once closed; connect to
    // emojiChosen with a context object to get the choice.
    static EmojiPickerSheet* open(QWidget* parent);

    EmojiPicker* picker() const { return m_picker; }
    QString chosenEmoji() const { return m_chosen; }

Q_SIGNALS:
    void emojiChosen(const QString& emoji);

protected:
    void showEvent(QShowEvent* event) override;

private:
    EmojiPicker* m_picker = nullptr;
    QString m_chosen;
};

} // namespace velmio
