#pragma once

#include "screens/rooms/conversation_row.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmio {

class BusyBar;
class IconButton;

// The narrow room and DM lists' common frame: a section header, one body by the state of
// the list (progress, error, empty state, rows) and a floating add button. F5 asks for a
// fresh list, as pulling the list down does on a touch screen.
class ConversationListPage : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString title;               // the section header
        QString emptyText;           // the empty state's line
        QString emptyAction;         // its button
        QString addAction;           // the floating button's name and tooltip
        bool errorWithRetry = false; // the error body offers "再読み込み"
    };

    explicit ConversationListPage(Texts texts, QWidget* parent = nullptr);

    void showLoading();
    void showError(const QString& errorText);
    // Rows in the given order; an empty list shows the empty state. `refreshing` keeps the
    // thin progress bar over the rows while a new list is on its way.
    void showRows(const QList<ConversationRowData>& rows, bool refreshing);

    QList<ConversationRow*> rows() const { return m_rows; }

Q_SIGNALS:
    void addRequested();
    void refreshRequested();
    void opened(qint64 roomId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildError();
    QWidget* buildEmpty();
    QWidget* buildList();
    void placeAddButton();

    Texts m_texts;
    QStackedWidget* m_body;
    QWidget* m_loading;
    QWidget* m_error;
    QLabel* m_errorText = nullptr;
    QWidget* m_empty;
    QWidget* m_list;
    QVBoxLayout* m_rowsLayout = nullptr;
    BusyBar* m_refreshing;
    IconButton* m_add;
    QList<ConversationRow*> m_rows;
};

} // namespace velmio
