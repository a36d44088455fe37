// The local store on disk: the time to write and to read back a room's page (the newest 200
// realistic messages), and the size of a full store (the 100 most recently opened rooms, both
// lists). Prints one figure per line, `name value unit`.
//   bench_store [rounds]
#include "message_page_sample.h"
#include "models/message_page.h"
#include "services/store/local_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmio;

namespace {

// The sample's 50 messages four times over, with ids of their own.
StoredPage fullPage() {
    const auto sample =
        MessagePage::fromJson(QJsonDocument::fromJson(bench::messagePageSample()).object());
    StoredPage page;
    qint64 id = 1'000'000;
    for (int copy = 0; copy < 4; ++copy) {
        for (ChatMessage message : sample.messages) {
            message.id = ++id;
            page.messages << message;
        }
    }
    return page;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void figure(const char* name, double value, const char* unit) {
    std::printf("%s %.2f %s\n", name, value, unit);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir folder;
    LocalStore store(folder.path());
    const StoreKey key{1, QStringLiteral("bench")};
    const StoredPage page = fullPage();

    std::vector<double> writes;
    std::vector<double> reads;
    QElapsedTimer timer;
    for (int room = 1; room <= LocalStore::maxRooms; ++room) {
        timer.start();
        store.savePage(key, room, page);
        writes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        const auto read = store.page(key, 1 + round % LocalStore::maxRooms);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!read || read->messages.size() != page.messages.size()) {
            std::fprintf(stderr, "bench_store: a page did not read back\n");
            return 1;
        }
    }
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(folder.path()).entryInfoList(QDir::Files))
        bytes += file.size();

    figure("store_page_write", median(writes), "ms");
    figure("store_page_write_max", *std::max_element(writes.begin(), writes.end()), "ms");
    figure("store_page_read", median(reads), "ms");
    figure("store_size_100_rooms", double(bytes) / (1024.0 * 1024.0), "MiB");
    return 0;
}
