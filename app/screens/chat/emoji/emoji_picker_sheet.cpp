#include "screens/chat/emoji/emoji_picker_sheet.h"

#include "screens/chat/emoji/emoji_picker.h"
#include "theme/app_theme.h"
#include "widgets/focus_when_shown.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velmio {

EmojiPickerSheet::EmojiPickerSheet(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("emojiPickerSheet"));
    setAccessibleName(QStringLiteral("絵文字を選ぶ"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(sheetHeight);
    m_picker = new EmojiPicker(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, appTheme().cardRadius / 2, 0, 0);
    layout->addWidget(m_picker);
    connect(m_picker, &EmojiPicker::chosen, this, [this](const QString& emoji) {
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

void EmojiPickerSheet::placeAtBottom() {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    if (!window)
        return;
    const QRect area(window->mapToGlobal(QPoint(0, 0)), window->size());
    setFixedWidth(area.width());
    move(area.left(), area.bottom() + 1 - sheetHeight);
}

void EmojiPickerSheet::showEvent(QShowEvent* event) {
    placeAtBottom();
    QDialog::showEvent(event);
    focusWhenShown(m_picker->searchField());
}

void EmojiPickerSheet::paintEvent(QPaintEvent*) {
    const AppTheme& theme = appTheme();
    const qreal radius = theme.cardRadius;
    const QRectF area = rect();
    // Rounded at the top only: the bottom edge sits on the window's own.
    QPainterPath path;
    path.moveTo(area.left(), area.bottom() + 1);
    path.lineTo(area.left(), area.top() + radius);
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() + 1 - radius, area.top());
    path.arcTo(QRectF(area.right() + 1 - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right() + 1, area.bottom() + 1);
    path.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.divider, 1));
    painter.setBrush(theme.surface);
    painter.drawPath(path);
}

} // namespace velmio
