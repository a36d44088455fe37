/*
 * Builds one fixed timeline page of 50 messages as compact JSON, identical on every call. Each
 * message's fields come from its index through modular rules, so the page mixes authors, bodies,
 * attachments, reactions, previews, quotes, mentions, edits, a pin and a poll in known
 * proportions. Times are derived from a fixed instant, keeping the output byte for byte stable
 * between runs.
 */
#include "message_page_sample.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmio::bench {
namespace {

// Authors are picked with id % 5; index 4 is the only one marked is_bot.
const QStringList names = {"佐藤 花子", "鈴木 一郎", "高橋 健", "田中 美咲", "Release Bot"};
// Bodies are picked with i % 6, and any %1 becomes the message index.
const QStringList bodies = {
    "おはようございます。今日の **定例** は 10:30 からです。",
    "@u%1 さん、昨日の資料ありがとうございました！ 修正版を共有します。",
    "デプロイ完了しました 🎉 詳細は https://ci.example.com/builds/%1 を見てください",
    "了解です",
    "```\nSELECT * FROM rooms WHERE tenant_id = %1;\n```\nこのクエリ遅くないですか？",
    "@channel 来週の予定を更新しました。\n- 月: 設計レビュー\n- 水: リリース\n- 金: 振り返り",
};

// Each minute step adds 97 seconds to midnight UTC, so minute 2 gives 00:03:14; the trailing 000
// pads milliseconds to six digits.
QString timeAt(int minute) {
    // Laravel's form: microseconds and Z.
    return QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::UTC)
        .addSecs(qint64(minute) * 97)
        .toString("yyyy-MM-ddTHH:mm:ss.zzz000Z");
}

QJsonObject userJson(int id) {
    return {{"id", id},
            {"name", names[id % names.size()]},
            {"avatar_url", QString("https://cdn.example.com/avatars/%1.png").arg(id)},
            {"is_bot", id % names.size() == 4}};
}

QJsonArray attachmentsOf(int i) {
    QJsonArray list;
    // Only every third message has attachments; every sixth also gets a PDF whose size is sent as
    // a string rather than a number.
    if (i % 3 != 0)
        return list;
    list.append(QJsonObject{{"id", 9000 + i},
                            {"message_id", 100 + i},
                            {"original_name", QString("スクリーンショット %1.png").arg(i)},
                            {"mime_type", "image/png"},
                            {"size_bytes", 183'000 + i},
                            {"path", QString("attachments/2024/05/%1.png").arg(i)}});
    if (i % 6 == 0)
        list.append(QJsonObject{{"id", 9500 + i},
                                {"message_id", 100 + i},
                                {"original_name", "議事録.pdf"},
                                {"mime_type", "application/pdf"},
                                {"size_bytes", QString::number(52'000 + i)},
                                {"path", QString("attachments/2024/05/%1.pdf").arg(i)}});
    return list;
}

QJsonArray reactionsOf(int i) {
    QJsonArray list;
    // Even messages get one reaction and multiples of four get two, e.g. i = 8 has both.
    if (i % 2 == 0)
        list.append(QJsonObject{{"emoji", "👍"}, {"count", 3}, {"user_ids", QJsonArray{1, 2, 3}}});
    if (i % 4 == 0)
        list.append(QJsonObject{{"emoji", "🎉"}, {"count", 1}, {"user_ids", QJsonArray{4}}});
    return list;
}

QJsonArray previewsOf(int i) {
    // Only messages with i % 6 == 2 carry a link preview, e.g. 2, 8 and 14.
    if (i % 6 != 2)
        return {};
    return {QJsonObject{{"url", QString("https://ci.example.com/builds/%1").arg(i)},
                        {"title", QString("Build #%1 passed").arg(i)},
                        {"description", "All 1,204 checks passed in 8m 12s."},
                        {"image", "https://ci.example.com/og.png"},
                        {"site_name", "Example CI"}}};
}

QJsonObject pollJson() {
    return {{"id", 31},
            {"question", "忘年会の日程はどれがいいですか？"},
            {"options", QJsonArray{"12/20 (金)", "12/23 (月)", "12/27 (金)"}},
            {"multiple", true},
            {"closes_at", timeAt(3000)},
            {"tally", QJsonObject{{"0", QJsonObject{{"count", 2}, {"user_ids", QJsonArray{1, 2}}}},
                                  {"2", QJsonObject{{"count", 1}, {"user_ids", QJsonArray{4}}}}}}};
}

QJsonObject messageJson(int i) {
    // Author runs 1 + (i * 7) % 5, so i = 3 gives 21 % 5 = 1 and author 2; only message 0 is a
    // system message.
    const int author = 1 + (i * 7) % 5;
    QJsonObject message{
        {"id", 100 + i},
        {"chat_room_id", 12},
        {"user_id", author},
        {"type", i == 0 ? "system" : "normal"},
        {"user", userJson(author)},
        {"body", QString(bodies[i % bodies.size()]).replace("%1", QString::number(i))},
        {"attachments", attachmentsOf(i)},
        {"mentions",
         i % bodies.size() == 1 ? QJsonArray{QJsonObject{{"mentioned_user_id", i}}} : QJsonArray{}},
        {"reaction_summary", reactionsOf(i)},
        {"link_previews", previewsOf(i)},
        {"quoted_message", QJsonValue::Null},
        {"poll", i == 25 ? QJsonValue(pollJson()) : QJsonValue(QJsonValue::Null)},
        {"edited_at", i % 7 == 3 ? QJsonValue(timeAt(i + 5)) : QJsonValue(QJsonValue::Null)},
        {"pinned_at", i == 10 ? QJsonValue(timeAt(i + 9)) : QJsonValue(QJsonValue::Null)},
        {"pinned_by", i == 10 ? QJsonValue(2) : QJsonValue(QJsonValue::Null)},
        {"created_at", timeAt(i)},
        {"updated_at", timeAt(i)},
    };
    // For i % 8 == 5 the quote replaces the null set above, quoting the message three earlier,
    // e.g. i = 5 quotes id 102.
    if (i % 8 == 5)
        message.insert("quoted_message", QJsonObject{{"id", 100 + i - 3},
                                                     {"chat_room_id", 12},
                                                     {"user_id", 2},
                                                     {"body", bodies[(i + 1) % bodies.size()]},
                                                     {"user", userJson(2)}});
    return message;
}

} // namespace

QByteArray messagePageSample() {
    QJsonArray messages;
    for (int i = 0; i < 50; ++i)
        messages.append(messageJson(i));
    // has_more is always true, as for a page with older messages still to load.
    return QJsonDocument(QJsonObject{{"messages", messages}, {"has_more", true}})
        .toJson(QJsonDocument::Compact);
}

} // namespace velmio::bench
