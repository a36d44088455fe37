#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QToolButton;

namespace velmio {

class EmojiGridModel;

// The full emoji picker: a search field and the skin-tone chooser, a category bar with the
// recently used emoji first, and a grid of nine emoji per row. Arrow keys move in the grid,
// Enter chooses, Escape gives up. A choice is remembered among the recent ones.
class EmojiPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int columns = 9;
    static constexpr int recentCategory = 0; // then 1 + the catalogue's group index

    explicit EmojiPicker(QWidget* parent = nullptr);

    int categoryCount() const;
    int currentCategory() const { return m_category; }
    void showCategory(int category);
    int tone() const { return m_tone; }
    void setTone(int tone);

    QLineEdit* searchField() const { return m_search; }
    QListView* grid() const { return m_grid; }
    QToolButton* categoryButton(int category) const;

Q_SIGNALS:
    void chosen(const QString& emoji);
    void dismissed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCategoryBar();
    QToolButton* buildToneChooser();
    void refresh();
    void showSearch(const QString& text);
    void showEntries(const QList<int>& entries);
    void chooseRow(int row);
    void fitCells();
    bool handleKey(QObject* watched, int key);

    QLineEdit* m_search = nullptr;
    QToolButton* m_toneButton = nullptr;
    QButtonGroup* m_categories = nullptr;
    QListView* m_grid = nullptr;
    EmojiGridModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
    int m_category = recentCategory;
    int m_tone = 0;
};

} // namespace velmio
