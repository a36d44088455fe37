// How much building records adds to decoding a timeline page: the ratio of the whole parse
// (text → QJsonDocument → MessagePage) to QJsonDocument::fromJson of the same text alone.
#include "message_page_sample.h"
#include "models/message_page.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace velmio;

namespace {

volatile qsizetype sink = 0; // keeps the work from being optimised away

template <class F> double nanosPerRun(int runs, F&& work) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / runs;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray text = bench::messagePageSample();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    constexpr int runsPerRound = 25;

    const auto decodeOnly = [&] { sink = sink + QJsonDocument::fromJson(text).object().size(); };
    const auto wholeParse = [&] {
        sink = sink + MessagePage::fromJson(QJsonDocument::fromJson(text).object()).messages.size();
    };
    decodeOnly();
    wholeParse();

    // Alternate the two so that both see the same machine load.
    std::vector<double> decode;
    std::vector<double> whole;
    for (int round = 0; round < rounds; ++round) {
        decode.push_back(nanosPerRun(runsPerRound, decodeOnly));
        whole.push_back(nanosPerRun(runsPerRound, wholeParse));
    }
    const double bestDecode = *std::min_element(decode.begin(), decode.end());
    const double bestWhole = *std::min_element(whole.begin(), whole.end());
    std::printf("page: %lld bytes, 50 messages\n", static_cast<long long>(text.size()));
    std::printf("QJsonDocument::fromJson   median %8.1f us  best %8.1f us\n", median(decode) / 1000,
                bestDecode / 1000);
    std::printf("text -> MessagePage       median %8.1f us  best %8.1f us\n", median(whole) / 1000,
                bestWhole / 1000);
    std::printf("ratio (whole / decode)    median %.2f  best %.2f\n",
                median(whole) / median(decode), bestWhole / bestDecode);
    return 0;
}
