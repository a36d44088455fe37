/*
 * Builds benchmark messages from an id alone: the id modulo 100 picks the author, the body from a
 * fixed list of ten Markdown and emoji texts, and which extras (reactions, a quoted reply, a file
 * or a picture, a poll) the message carries. Apart from the creation time, which is counted from
 * the current clock, the content depends only on the id.
 */
#include "timeline_sample.h"

#include <QDateTime>

namespace velmio::bench {

namespace {

// Ten bodies, picked by kind % 10, so in each run of 100 ids every body appears ten times.
const QStringList bodies{
    QStringLiteral("おはようございます。今日の **定例** は 10:00 からです @u2 🙏"),
    QStringLiteral(
        "詳細は [仕様](https://example.com/spec) と https://velmio.test/docs を見てください"),
    QStringLiteral("```\nmake -j2\nctest --output-on-failure\n```\nで通りました ✅"),
    QStringLiteral("- 一つ目\n- 二つ目\n  - 入れ子\n- [x] 済み"),
    QStringLiteral("> 引用された一文\n\nそれについて `inline code` と ~~取り消し~~"),
    QStringLiteral("| 項目 | 値 |\n|---|---|\n| CPU | 2 |\n| メモリ | 4 GB |"),
    QStringLiteral("@channel 明日はお休みです。\n連絡は @u7 まで 🎉🎉"),
    QStringLiteral("短い返事 👍"),
    QStringLiteral("了解です！😄 *少し* 遅れます。資料は共有フォルダに置きました。"
                   "確認をお願いします 🙇 The build is green on both machines."),
    QStringLiteral("1. 設計\n2. 実装\n3. **テスト**\n\n```cpp\nint main() { return 0; }\n```"),
};

} // namespace

ChatMessage sampleMessage(qint64 id) {
    // The mix repeats every 100 ids, so that histories of 100, 1,000, … messages that end at
    // the same id show the same rows at either end.
    const qint64 kind = id % 100;
    ChatMessage m;
    m.id = id;
    m.chatRoomId = 1;
    // Authors cycle through users 1 to 5; for example id 1000037 gives kind 37 and user 3.
    m.userId = 1 + kind % 5;
    MessageUser user;
    user.name = QStringLiteral("メンバー %1").arg(m.userId);
    m.user = user;
    m.body = bodies.at(int(kind % bodies.size()));
    // Each id is stamped one minute after the id before it, and id 200000 falls on the current
    // time.
    m.createdAt = QDateTime::currentDateTime().addSecs(-60 * (200000 - id));
    if (kind % 7 == 0)
        m.reactionSummary = {{QStringLiteral("👍"), 3}, {QStringLiteral("🎉"), 1}};
    if (kind % 13 == 0) {
        QuotedMessage quoted;
        quoted.user = user;
        // Three entries further along the list, so the quoted body always differs from the
        // message's own body.
        quoted.body = bodies.at(int((kind + 3) % bodies.size()));
        m.quotedMessage = quoted;
    }
    // A file is checked first, so kind 0, a multiple of both 11 and 17, gets the PDF, and pictures
    // fall on kinds 17, 34, 51, 68 and 85; kind 0 also gets reactions, a quote and a poll.
    if (kind % 11 == 0) {
        MessageAttachment file;
        file.id = id;
        file.originalName = QStringLiteral("report-%1.pdf").arg(id);
        file.mimeType = QStringLiteral("application/pdf");
        file.sizeBytes = 123456;
        m.attachments = {file};
    } else if (kind % 17 == 0) {
        MessageAttachment picture;
        picture.id = id;
        picture.originalName = QStringLiteral("screenshot-%1.png").arg(id);
        picture.mimeType = QStringLiteral("image/png");
        picture.sizeBytes = 345678;
        m.attachments = {picture};
    }
    if (kind % 29 == 0) {
        Poll poll;
        poll.question = QStringLiteral("どれにしますか");
        poll.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        m.poll = poll;
    }
    return m;
}

} // namespace velmio::bench
