/*
 * Offers a fixed list of do-not-disturb durations as flat buttons in a dialog. Pressing one stores
 * its minutes and accepts the dialog, so a caller reads chosenMinutes after accepted. One static
 * table, indexed by position, feeds both the buttons and choose.
 */
#include "screens/notification_settings/dnd_choice_sheet.h"

#include "screens/notification_settings/dnd_until_morning.h"
#include "screens/notification_settings/moon_icon.h"
#include "theme/app_theme.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmio {

const QList<DndChoiceSheet::Choice>& DndChoiceSheet::choices() {
    // Built once. A value of -1 is resolved to a real length only when chosen, and 0 turns quiet
    // mode off.
    static const QList<Choice> list{
        {QStringLiteral("30 分"), 30},    {QStringLiteral("1 時間"), 60},
        {QStringLiteral("2 時間"), 120},  {QStringLiteral("4 時間"), 240},
        {QStringLiteral("明日まで"), -1}, {QStringLiteral("OFF にする"), 0}};
    return list;
}

int DndChoiceSheet::minutesOf(const Choice& choice, const QDateTime& now) {
    // For example, the "2 時間" row gives 120, while the -1 row gives minutesUntilMorning(now).
    return choice.minutes < 0 ? minutesUntilMorning(now) : choice.minutes;
}

DndChoiceSheet::DndChoiceSheet(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DndChoiceSheet"));
    setWindowTitle(QStringLiteral("おやすみモード"));
    const AppTheme& theme = appTheme();
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QStringLiteral("おやすみモード"), this);
    header->setFont(theme.font(TextRole::Title, QFont::DemiBold));
    layout->addWidget(header);
    auto* note = new QLabel(QStringLiteral("期間中は スマホへの 通知 ( push ) を 止めます"), this);
    note->setProperty("role", QStringLiteral("muted"));
    note->setWordWrap(true);
    layout->addWidget(note);
    const auto& list = choices();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The 0-minute row is the off action: it gets a separator above it, the error colour and
        // no moon icon.
        const bool off = list.at(i).minutes == 0;
        if (off) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            layout->addWidget(line);
        }
        auto* row = new QPushButton(list.at(i).label, this);
        // Each button's name carries its table index, for example "dndChoice0" for the 30-minute
        // row.
        row->setObjectName(QStringLiteral("dndChoice%1").arg(i));
        row->setAccessibleName(list.at(i).label);
        row->setFlat(true);
        row->setStyleSheet(
            QStringLiteral("text-align: left; padding: 8px;") +
            (off ? QStringLiteral("color: %1;").arg(theme.error.name()) : QString()));
        if (!off)
            row->setIcon(moonIcon(theme.primary, false, theme.iconSize));
        connect(row, &QPushButton::clicked, this, [this, i] { choose(int(i)); });
        layout->addWidget(row);
    }
}

void DndChoiceSheet::choose(int index) {
    // The current time is taken at the press, so "明日まで" counts from that moment. The minutes are
    // set before accept so that accepted handlers can read them.
    m_minutes = minutesOf(choices().at(index), QDateTime::currentDateTime());
    accept();
}

} // namespace velmio
