#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmio {

class RovingFocus;
class ToolCard;

// The frame of a room tool's screen: a header (an optional back arrow and the title), an
// optional bar under it, and a body by the state of its data: a centred progress indicator,
// "エラー: " with the error, a fixed empty text, or the list of cards with small gaps.
class ToolPage : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString emptyText;
        bool hasBack = true;
    };

    explicit ToolPage(Options options, QWidget* parent = nullptr);

    // Adds a widget between the header and the body (a filter, a search field).
    void addBar(QWidget* bar);
    void showLoading();
    void showError(const QString& error);
    void showEmpty(const QString& text);
    void showEmpty() { showEmpty(m_emptyText); }
    // Replaces the list with these cards (the page adopts them) and shows it.
    void showCards(const QList<QWidget*>& cards);
    // Cards now in the list, in order.
    QList<ToolCard*> cards() const;
    QString bodyText() const;
    bool isLoadingShown() const;

Q_SIGNALS:
    void backRequested();

private:
    // Cards of a list no longer shown go at once, so nothing finds or focuses them.
    void dropList();

    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_body = nullptr;
    QProgressBar* m_loading = nullptr;
    QLabel* m_message = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    RovingFocus* m_cardKeys = nullptr; // the cards are one Tab stop
    QString m_emptyText;
};

} // namespace velmio
