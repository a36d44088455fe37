/*
 * Sets up a list that never takes the focus and reports hovered and clicked rows by index;
 * subclasses call highlight to bold one row and size the list to fit its rows.
 */
#include "screens/chat/composer/picker_list.h"

#include "theme/app_theme.h"

namespace velmio {

PickerList::PickerList(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QListWidget(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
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

void PickerList::highlight(int index) {
    const AppTheme& theme = appTheme();
    for (int i = 0; i < count(); ++i)
        item(i)->setFont(theme.font(TextRole::Body, i == index ? QFont::Bold : QFont::Normal));
    setCurrentRow(index);
    if (auto* current = item(index))
        scrollToItem(current);
    // The first row's size hint gives the row height, and an empty list falls back to the theme's.
    // For example, 5 rows of 30 px with a 1 px frame give 152, under the 220 cap.
    const int rowHeight = sizeHintForRow(0) > 0 ? sizeHintForRow(0) : theme.rowHeight;
    setFixedHeight(std::min(maxHeight, rowHeight * count() + 2 * frameWidth()));
}

} // namespace velmio
