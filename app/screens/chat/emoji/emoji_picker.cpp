/*
 * Builds the emoji picker: a search field and tone menu, a category bar, and a grid view over
 * EmojiGridModel. Each change of search text, category or tone goes through refresh, which fills
 * the model from a catalogue search, one catalogue group or the stored recents. Clicks and Enter
 * go to chooseRow, which records the emoji and emits chosen. Event filters on the field, grid and
 * viewport drive keys and cell sizing.
 */
#include "screens/chat/emoji/emoji_picker.h"

#include "screens/chat/emoji/emoji_catalogue.h"
#include "screens/chat/emoji/emoji_grid_model.h"
#include "screens/chat/emoji/emoji_recents.h"
#include "theme/app_theme.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmio {

namespace {

constexpr int cellHeight = 40;
constexpr int emojiPixelSize = 24;

// Indexed by tone: 0 is the untoned emoji and 1 to 5 run light to dark, matching the tone menu's
// action order.
const QStringList toneNames{
    QStringLiteral("標準の肌色"), QStringLiteral("薄い肌色"),     QStringLiteral("やや薄い肌色"),
    QStringLiteral("中間の肌色"), QStringLiteral("やや濃い肌色"), QStringLiteral("濃い肌色"),
};

const QString toneSample = QStringLiteral("✋");

// The modifier U+1F3FB to U+1F3FF of tone 1 to 5.
QString toneModifier(int tone) {
    // Tone 0 has no modifier, so the tone button shows the plain sample.
    if (tone < 1)
        return {};
    const char32_t modifier = 0x1F3FA + char32_t(tone);
    return QString::fromUcs4(&modifier, 1);
}

QFont emojiFont() {
    QFont font = appTheme().font(TextRole::Body);
    // The emoji family is tried first, with the body font's family as fallback.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    font.setPixelSize(emojiPixelSize);
    return font;
}

} // namespace

EmojiPicker::EmojiPicker(QWidget* parent)
    : QWidget(parent)
    , m_tone(EmojiRecents::tone()) {
    setObjectName(QStringLiteral("emojiPicker"));
    setAccessibleName(QStringLiteral("絵文字"));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("emojiSearch"));
    m_search->setPlaceholderText(QStringLiteral("絵文字を検索"));
    m_search->setAccessibleName(QStringLiteral("絵文字を検索"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refresh(); });
    m_toneButton = buildToneChooser();

    auto* top = new QHBoxLayout;
    top->addWidget(m_search, 1);
    top->addWidget(m_toneButton);

    m_model = new EmojiGridModel(this);
    m_model->setEmojiFont(emojiFont());
    m_grid = new QListView(this);
    m_grid->setObjectName(QStringLiteral("emojiGrid"));
    m_grid->setAccessibleName(QStringLiteral("絵文字の一覧"));
    m_grid->setModel(m_model);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setWrapping(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTextElideMode(Qt::ElideNone);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // a steady width: nine per row
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QListView::clicked, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });

    m_empty = new QLabel(this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 8);
    layout->setSpacing(8);
    layout->addLayout(top);
    // Must run after the QVBoxLayout is set on the widget, since it appends the bar through
    // layout(); the bar lands between the top row and the grid.
    buildCategoryBar();
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_empty, 1);
    // Opens on recents when any are stored, otherwise on the first catalogue group.
    showCategory(EmojiRecents::load().isEmpty() ? recentCategory + 1 : recentCategory);
}

QToolButton* EmojiPicker::buildToneChooser() {
    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("emojiTone"));
    button->setAccessibleName(QStringLiteral("肌の色"));
    button->setToolTip(QStringLiteral("肌の色"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFont(emojiFont());
    auto* menu = new QMenu(button);
    auto* group = new QActionGroup(menu);
    for (int tone = 0; tone < int(toneNames.size()); ++tone) {
        QAction* action = menu->addAction(toneNames.at(tone));
        action->setCheckable(true);
        action->setChecked(tone == m_tone);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, tone] { setTone(tone); });
    }
    button->setMenu(menu);
    return button;
}

void EmojiPicker::buildCategoryBar() {
    m_categories = new QButtonGroup(this);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto add = [&](int category, const QString& icon, const QString& label) {
        auto* button = new QToolButton(this);
        button->setText(icon);
        button->setFont(emojiFont());
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setAccessibleName(label);
        button->setToolTip(label);
        // Button ids are the categories: recentCategory for recents, then recentCategory + 1 + i
        // for group i.
        m_categories->addButton(button, category);
        bar->addWidget(button);
    };
    add(recentCategory, QStringLiteral("🕘"), QStringLiteral("最近使った絵文字"));
    const auto& groups = EmojiCatalogue::instance().groups();
    for (int i = 0; i < groups.size(); ++i)
        add(recentCategory + 1 + i, groups.at(i).icon, groups.at(i).label);
    bar->addStretch(1);
    connect(m_categories, &QButtonGroup::idClicked, this, &EmojiPicker::showCategory);
    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

int EmojiPicker::categoryCount() const {
    return int(m_categories->buttons().size());
}

QToolButton* EmojiPicker::categoryButton(int category) const {
    return qobject_cast<QToolButton*>(m_categories->button(category));
}

void EmojiPicker::showCategory(int category) {
    if (category < 0 || category >= categoryCount())
        return;
    m_category = category;
    m_categories->button(category)->setChecked(true);
    // Clearing a non-empty field refreshes through textChanged, so refresh is not called a second
    // time.
    if (!m_search->text().isEmpty())
        m_search->clear(); // refreshes
    else
        refresh();
}

void EmojiPicker::setTone(int tone) {
    // Accepts 0 to toneCount, saves the tone and checks the matching menu action, so the menu
    // agrees when the call comes from code.
    if (tone < 0 || tone > EmojiCatalogue::toneCount)
        return;
    m_tone = tone;
    EmojiRecents::setTone(tone);
    const QList<QAction*> actions = m_toneButton->menu()->actions();
    if (tone < actions.size())
        actions.at(tone)->setChecked(true);
    refresh();
}

void EmojiPicker::refresh() {
    m_toneButton->setText(toneSample + toneModifier(m_tone));
    const QString query = m_search->text();
    // A non-blank query wins over the category; a query of only spaces shows the category.
    if (!query.trimmed().isEmpty()) {
        showSearch(query);
        return;
    }
    if (m_category != recentCategory) {
        showEntries(EmojiCatalogue::instance().groups().at(m_category - 1).entries);
        m_empty->setText(QString());
        return;
    }
    QList<EmojiGridModel::Cell> cells;
    const auto& catalogue = EmojiCatalogue::instance();
    // Recents are shown as they were chosen, with their stored tone, and are named by the entry
    // found through indexOf.
    for (const QString& emoji : EmojiRecents::load())
        cells << EmojiGridModel::Cell{emoji, catalogue.at(catalogue.indexOf(emoji)).name()};
    m_model->setCells(cells);
    m_empty->setText(QStringLiteral("最近使った絵文字はまだありません"));
    m_empty->setVisible(cells.isEmpty());
    m_grid->setVisible(!cells.isEmpty());
}

void EmojiPicker::showSearch(const QString& text) {
    showEntries(EmojiCatalogue::instance().search(text));
    m_empty->setText(QStringLiteral("見つかりません"));
    // showEntries has just hidden the label and shown the grid; this swaps them back when nothing
    // matched.
    m_empty->setVisible(m_model->rowCount() == 0);
    m_grid->setVisible(m_model->rowCount() > 0);
}

void EmojiPicker::showEntries(const QList<int>& entries) {
    const auto& catalogue = EmojiCatalogue::instance();
    QList<EmojiGridModel::Cell> cells;
    cells.reserve(entries.size());
    for (int index : entries) {
        const auto& entry = catalogue.at(index);
        cells << EmojiGridModel::Cell{entry.withTone(m_tone), entry.name()};
    }
    m_model->setCells(cells);
    m_empty->hide();
    m_grid->show();
    m_grid->scrollToTop();
    // Selecting the first cell lets Down from the search field land on it.
    if (!cells.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0));
}

void EmojiPicker::chooseRow(int row) {
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QString emoji = m_model->cellAt(row).emoji;
    // Recorded before chosen is emitted, so the recents already include it if a receiver reads
    // them.
    EmojiRecents::note(emoji);
    Q_EMIT chosen(emoji);
}

void EmojiPicker::fitCells() {
    const int width = m_grid->viewport()->width();
    // E.g. a 360-pixel viewport over 9 columns gives 40 × 40 cells, and the width never drops
    // below 24. The model's size hint and the view's grid size are kept equal.
    const QSize cell(qMax(24, width / columns), cellHeight);
    m_model->setCellSize(cell);
    m_grid->setGridSize(cell);
}

bool EmojiPicker::handleKey(QObject* watched, int key) {
    if (key == Qt::Key_Escape) {
        Q_EMIT dismissed();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // In the grid, Enter with no current cell does nothing, because chooseRow rejects -1. From the
    // search field it falls back to row 0, which chooseRow ignores when there are no results.
    if (watched == m_grid && enter) {
        chooseRow(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : -1);
        return true;
    }
    if (watched == m_search && enter) {
        chooseRow(m_grid->currentIndex().isValid() ? m_grid->currentIndex().row() : 0);
        return true;
    }
    // Down in the search field moves focus into the grid and selects the first cell if none is
    // current; with no rows the key passes through.
    if (watched == m_search && key == Qt::Key_Down && m_model->rowCount() > 0) {
        if (!m_grid->currentIndex().isValid())
            m_grid->setCurrentIndex(m_model->index(0));
        m_grid->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool EmojiPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        fitCells();
    // Resize events are never consumed. For key presses the filter returns handleKey's answer, so
    // other keys reach the widget.
    if ((watched == m_grid || watched == m_search) && event->type() == QEvent::KeyPress)
        return handleKey(watched, static_cast<QKeyEvent*>(event)->key());
    return QWidget::eventFilter(watched, event);
}

} // namespace velmio
