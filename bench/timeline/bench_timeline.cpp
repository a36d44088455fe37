// The timeline at 100, 1,000, 10,000 and 100,000 loaded messages of a realistic mix. For each
// size: one screen laid out and painted (a new width), one scroll step, a live message
// appended, a page of 50 prepended, and the heap bytes per loaded message; then the ratio of
// each figure at 10,000 to the same figure at 100 (the goal is at most 1.1). Times are the UI
// thread's CPU time, medians over repeated steps.
// One figure per line: "name value unit". Run: build/ci/bench/timeline/bench_timeline [sizes…]
#include "timeline_sample.h"

#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace velmio;

namespace {

constexpr int pageSize = 50;
constexpr int scrollStep = 100; // pixels, about one wheel notch

struct Figures {
    double screen = 0;    // ms: lay out and paint one screen
    double scroll = 0;    // ms: one scroll step and its paint (median)
    double scrollP95 = 0; // ms
    double append = 0;    // ms: one live message appended and painted (median)
    double prepend = 0;   // ms: a page of 50 older messages prepended and painted (median)
    double load = 0;      // ms: handing the view all rows (informative; linear by nature)
    double bytesPer = 0;  // heap bytes per loaded message, rows and their records
    int builtLayouts = 0; // layouts alive after the run: bounded by what is near the view
};

size_t heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The UI thread's CPU time: what the timeline costs, unaffected by other processes on a busy
// machine (the work is all on this thread and never waits).
class CpuTimer {
public:
    void start() { m_start = now(); }
    void restart() { start(); }
    double elapsedMs() const { return double(now() - m_start) / 1e6; }

private:
    static qint64 now() {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    qint64 m_start = 0;
};

double msSince(const CpuTimer& timer) {
    return timer.elapsedMs();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[size_t(p * double(values.size() - 1))];
}

TimelineRow rowFor(qint64 id) {
    const ChatMessage m = bench::sampleMessage(id);
    return TimelineRow::forMessage(m, permissionsFor(m, 1, std::nullopt), id % 3);
}

QList<TimelineRow> rowsFor(qint64 first, qint64 last) {
    QList<TimelineRow> rows;
    rows.reserve(last - first + 1);
    for (qint64 id = first; id <= last; ++id)
        rows << rowFor(id);
    return rows;
}

TimelineContext benchContext() {
    TimelineContext context;
    context.names = {{2, QStringLiteral("田中")}, {7, QStringLiteral("佐藤")}};
    context.selfId = 1;
    context.attachmentUrl = [](qint64 id) {
        return QUrl(QStringLiteral("http://127.0.0.1/a/%1").arg(id));
    };
    return context;
}

constexpr qint64 lastId = 1000000; // every history ends here; pages go below its first id

std::unique_ptr<TimelineView> shownView() {
    auto view = std::make_unique<TimelineView>();
    view->setContext(benchContext());
    view->resize(900, 700);
    view->show();
    QApplication::processEvents();
    return view;
}

// The heap that a shown view holding `count` messages takes, their records included.
size_t heapWith(int count, double* loadMs = nullptr) {
    const size_t before = heapBytes();
    QList<TimelineRow> rows = rowsFor(lastId - count + 1, lastId);
    auto view = shownView();
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    CpuTimer timer;
    timer.start();
    view->setRows(rows);
    QPainter painter(&frame);
    view->viewport()->render(&painter);
    if (loadMs)
        *loadMs = msSince(timer);
    rows.clear(); // the view holds the only copy now
    return heapBytes() - before;
}

Figures run(int count) {
    Figures f;
    // Per message: what a view of `count` rows takes beyond one of a single screen's rows.
    constexpr int screenRows = 20;
    const size_t screenHeap = heapWith(screenRows);
    f.bytesPer = double(heapWith(count, &f.load) - screenHeap) / (count - screenRows);

    const qint64 firstId = lastId - count + 1;
    auto view = shownView();
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    auto paint = [&] {
        QPainter painter(&frame);
        view->viewport()->render(&painter);
    };
    view->setRows(rowsFor(firstId, lastId));
    paint();
    CpuTimer timer;
    timer.start();

    std::vector<double> screens;
    for (int i = 0; i < 21; ++i) {
        timer.restart();
        view->resize(860 + i, 700); // a new width each time: the screen is laid out anew
        paint();
        screens.push_back(msSince(timer));
    }
    f.screen = median(screens);

    // Scroll up and back down from the bottom, painting every step.
    std::vector<double> steps;
    QScrollBar* bar = view->verticalScrollBar();
    for (int direction : {-1, 1}) {
        for (int i = 0; i < 40; ++i) {
            timer.restart();
            bar->setValue(bar->value() + direction * scrollStep);
            paint();
            steps.push_back(msSince(timer));
        }
    }
    f.scroll = median(steps);
    f.scrollP95 = percentile(steps, 0.95);

    view->scrollToBottom();
    paint();
    std::vector<double> appends;
    for (int i = 0; i < 41; ++i) {
        const TimelineRow live = rowFor(lastId + 1 + i);
        timer.restart();
        view->appendRows({live});
        paint();
        appends.push_back(msSince(timer));
    }
    f.append = median(appends);

    // Pages come in while the user looks at the oldest rows, as when scrolling back.
    bar->setValue(0);
    paint();
    std::vector<double> prepends;
    for (int i = 0; i < 11; ++i) {
        const qint64 last = firstId - 1 - qint64(i) * pageSize;
        const QList<TimelineRow> page = rowsFor(last - pageSize + 1, last);
        timer.restart();
        view->prependRows(page);
        paint();
        prepends.push_back(msSince(timer));
    }
    f.prepend = median(prepends);
    f.builtLayouts = view->builtLayoutCount();
    return f;
}

void figure(const std::string& name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name.c_str(), value, unit);
    std::fflush(stdout);
}

// One hostile body alone in a view: the time to show it (parse, lay out, paint).
double showBody(const QString& body) {
    auto view = shownView();
    ChatMessage m = bench::sampleMessage(1);
    m.body = body;
    QImage frame(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    CpuTimer timer;
    timer.start();
    view->setRows({TimelineRow::forMessage(m)});
    QPainter painter(&frame);
    view->viewport()->render(&painter);
    return msSince(timer);
}

void hostileBodies() {
    QString lines;
    while (lines.size() < 1024 * 1024)
        lines += QStringLiteral("**太字** と `code` の行 @u2 ") + QString::number(lines.size()) +
                 QLatin1Char('\n');
    figure("show_1mib_body_lines", showBody(lines), "ms");
    figure("show_1mib_body_one_line", showBody(QStringLiteral("*x* ").repeated(256 * 1024)), "ms");
    figure("show_10000_nested_quotes", showBody(QString(10000, QLatin1Char('>')) + " deep"), "ms");
    QString quoteLines;
    for (int i = 0; i < 2000; ++i)
        quoteLines += QStringLiteral("> ").repeated(i % 200 + 1) + QStringLiteral("quote\n");
    figure("show_nested_quote_lines", showBody(quoteLines), "ms");
    figure("show_10000_nested_lists", showBody(QStringLiteral("- ").repeated(10000) + "x"), "ms");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes{100, 1000, 10000, 100000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(QByteArray(argv[i]).toInt());
    }
    run(100); // warm up fonts and caches
    hostileBodies();

    std::map<int, Figures> results;
    for (int count : sizes) {
        const Figures f = run(count);
        results[count] = f;
        const std::string n = "_n" + std::to_string(count);
        figure("screen_layout_paint" + n, f.screen, "ms");
        figure("scroll_step" + n, f.scroll, "ms");
        figure("scroll_step_p95" + n, f.scrollP95, "ms");
        figure("append_live" + n, f.append, "ms");
        figure("prepend_page" + n, f.prepend, "ms");
        figure("load_rows" + n, f.load, "ms");
        figure("memory_per_message" + n, f.bytesPer, "B");
        figure("layouts_alive" + n, f.builtLayouts, "rows");
    }
    if (results.count(100) && results.count(10000)) {
        const Figures& small = results[100];
        const Figures& large = results[10000];
        figure("ratio_screen_layout_paint_10000_to_100", large.screen / small.screen, "x");
        figure("ratio_scroll_step_10000_to_100", large.scroll / small.scroll, "x");
        figure("ratio_append_live_10000_to_100", large.append / small.append, "x");
        figure("ratio_prepend_page_10000_to_100", large.prepend / small.prepend, "x");
        figure("ratio_memory_per_message_10000_to_100", large.bytesPer / small.bytesPer, "x");
    }
    return 0;
}
