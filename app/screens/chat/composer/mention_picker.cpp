#include "screens/chat/composer/mention_picker.h"

#include "theme/app_theme.h"

namespace velmio {

namespace {

QString labelOf(const MentionMember& member) {
    if (member.isEveryone())
        return QStringLiteral("📣  @channel    全員に通知");
    const QString initial = member.name.isEmpty() ? QStringLiteral("?") : member.name.left(1);
    return QStringLiteral("(%1)  %2").arg(initial, member.name);
}

} // namespace

MentionPicker::MentionPicker(QWidget* parent)
    : QListWidget(parent) {
    setObjectName(QStringLiteral("mentionPicker"));
    setAccessibleName(QStringLiteral("メンション候補"));
    // The field keeps the focus: arrows, Enter and Escape there drive this list.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setMaximumHeight(maxHeight);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemEntered, this,
            [this](QListWidgetItem* item) { Q_EMIT hovered(row(item)); });
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { Q_EMIT chosen(row(item)); });
}

void MentionPicker::setRows(const QList<MentionMember>& rows, int highlighted) {
    if (rows != m_rows) {
        m_rows = rows;
        clear();
        for (const auto& member : rows) {
            auto* item = new QListWidgetItem(labelOf(member), this);
            item->setData(Qt::AccessibleTextRole, member.isEveryone()
                                                      ? QStringLiteral("@channel 全員に通知")
                                                      : member.name);
        }
    }
    const AppTheme& theme = appTheme();
    for (int i = 0; i < count(); ++i)
        item(i)->setFont(
            theme.font(TextRole::Body, i == highlighted ? QFont::Bold : QFont::Normal));
    setCurrentRow(highlighted);
    if (auto* current = item(highlighted))
        scrollToItem(current);
    const int rowHeight = sizeHintForRow(0) > 0 ? sizeHintForRow(0) : theme.rowHeight;
    setFixedHeight(std::min(maxHeight, rowHeight * int(rows.size()) + 2 * frameWidth()));
}

} // namespace velmio
