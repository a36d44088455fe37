#pragma once

#include "models/search_hit.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QLineEdit;
class QProgressBar;

namespace velmio {

class AppRouter;
class ProviderContainer;
class ToolPage;

// Searches the chosen tenant's messages as the user types: 400 ms after the last change, from
// two characters on. A hit opens its room at the message.
class SearchScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds debounce{400};

    SearchScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr);

    QLineEdit* queryField() const { return m_query; }
    ToolPage* page() const { return m_page; }
    bool isSearching() const { return m_searching; }
    const QList<SearchHit>& results() const { return m_results; }
    // Gives the query field the keyboard focus, its text selected.
    void focusQuery();

Q_SIGNALS:
    // A search's answer was taken (or dropped as superseded).
    void answered();

private:
    void onTextChanged();
    QCoro::Task<> doSearch();
    void showResults();
    void open(const SearchHit& hit);

    ProviderContainer& m_container;
    QPointer<AppRouter> m_router;
    QLineEdit* m_query = nullptr;
    QProgressBar* m_busy = nullptr;
    ToolPage* m_page = nullptr;
    QTimer m_timer;
    QList<SearchHit> m_results;
    bool m_searching = false;
    // Each search takes a number; only the newest one's answer is shown, so a slow answer to
    // an older query never replaces the results of the newer one.
    quint64 m_generation = 0;
};

} // namespace velmio
