// How the timeline copes with 10,000 messages of mixed Markdown: the cost of building each
// row (Markdown parsed into its layout), of laying out the visible window, of a scroll frame,
// and the memory the rows take. One figure per line: "name value unit".
#include "screens/chat/timeline/message_rules.h"
#include "screens/chat/timeline/timeline_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmio;

namespace {

const QStringList bodies{
    QStringLiteral("おはようございます。今日の **定例** は 10:00 からです @u2"),
    QStringLiteral(
        "詳細は [仕様](https://example.com/spec) と https://velmio.test/docs を見てください"),
    QStringLiteral("```\nmake -j2\nctest --output-on-failure\n```\nで通りました"),
    QStringLiteral("- 一つ目\n- 二つ目\n  - 入れ子\n- [x] 済み"),
    QStringLiteral("> 引用された一文\n\nそれについて `inline code` と ~~取り消し~~"),
    QStringLiteral("| 項目 | 値 |\n|---|---|\n| CPU | 2 |\n| メモリ | 4 GB |"),
    QStringLiteral("@channel 明日はお休みです。\n連絡は @u7 まで"),
    QStringLiteral("短い返事"),
};

ChatMessage sample(qint64 id) {
    ChatMessage m;
    m.id = id;
    m.chatRoomId = 1;
    m.userId = 1 + id % 5;
    MessageUser user;
    user.name = QStringLiteral("user %1").arg(m.userId);
    m.user = user;
    m.body = bodies.at(int(id % bodies.size()));
    m.createdAt = QDateTime::currentDateTime().addSecs(-60 * (10000 - id));
    if (id % 7 == 0)
        m.reactionSummary = {{QStringLiteral("👍"), 3}, {QStringLiteral("🎉"), 1}};
    if (id % 11 == 0) {
        MessageAttachment file;
        file.id = id;
        file.originalName = QStringLiteral("report-%1.pdf").arg(id);
        file.mimeType = QStringLiteral("application/pdf");
        file.sizeBytes = 123456;
        m.attachments = {file};
    }
    if (id % 29 == 0) {
        Poll poll;
        poll.question = QStringLiteral("どれにしますか");
        poll.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        m.poll = poll;
    }
    return m;
}

double residentMegabytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 / (1024 * 1024) : 0;
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.3f %s\n", name, value, unit);
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    constexpr int count = 10000;

    TimelineView view;
    TimelineContext context;
    context.names = {{2, QStringLiteral("田中")}, {7, QStringLiteral("佐藤")}};
    context.selfId = 1;
    context.attachmentUrl = [](qint64 id) {
        return QUrl(QStringLiteral("http://127.0.0.1/a/%1").arg(id));
    };
    view.setContext(context);
    view.resize(900, 700);
    view.show();

    QList<TimelineRow> rows;
    rows.reserve(count);
    for (qint64 id = 1; id <= count; ++id) {
        const ChatMessage m = sample(id);
        rows << TimelineRow::forMessage(m, permissionsFor(m, 1, std::nullopt));
    }

    const double memoryBefore = residentMegabytes();
    QElapsedTimer timer;
    timer.start();
    view.setRows(rows); // every row's layout built (Markdown parsed); the bottom window laid out
    const double buildMs = double(timer.nsecsElapsed()) / 1e6;
    const double memoryAfter = residentMegabytes();

    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    auto paintFrame = [&] {
        QPainter painter(&frame);
        view.viewport()->render(&painter);
    };

    timer.restart();
    view.resize(901, 700); // a new width: the visible window is measured again
    QApplication::processEvents();
    const double relayoutMs = double(timer.nsecsElapsed()) / 1e6;

    // Scroll up through the history 120 pixels per frame, painting every frame.
    std::vector<double> frames;
    QScrollBar* bar = view.verticalScrollBar();
    for (int i = 0; i < 600 && bar->value() > 0; ++i) {
        timer.restart();
        bar->setValue(bar->value() - 120);
        paintFrame();
        frames.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    timer.restart();
    bar->setValue(0); // one jump to the oldest message
    paintFrame();
    const double jumpMs = double(timer.nsecsElapsed()) / 1e6;

    figure("build_per_message", buildMs * 1000 / count, "us");
    figure("build_10000_messages", buildMs, "ms");
    figure("visible_window_relayout", relayoutMs, "ms");
    figure("scroll_frame_median", percentile(frames, 0.5), "ms");
    figure("scroll_frame_p95", percentile(frames, 0.95), "ms");
    figure("jump_to_oldest_frame", jumpMs, "ms");
    figure("rows_memory", memoryAfter - memoryBefore, "MB");
    figure("memory_per_message", (memoryAfter - memoryBefore) * 1024 / count, "KB");
    return 0;
}
