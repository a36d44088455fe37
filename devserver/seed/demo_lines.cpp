/*
 * Supplies the fixed demo accounts and the conversation lines the seeder replays into rooms. The
 * seeder cycles through each line list, so a list's length sets how often its lines repeat in a
 * room. Each "{next}" placeholder becomes a mention of the following speaker. The lines carry
 * markup that a client can render: bold, italics, quotes, code spans and blocks, strikethrough,
 * tables and task lists.
 */
#include "seed/demo_lines.h"

namespace velmio::devserver {

QList<DemoPerson> demoPeople() {
    // The order matters because the seeder takes users by index: indices 0 to 4 join the first
    // tenant, index 5 joins only the second, and addPictures pairs avatar kinds with the same
    // indices.
    return {{QStringLiteral("alice@velmio.test"), QStringLiteral("青木 アリス")},
            {QStringLiteral("bob@velmio.test"), QStringLiteral("佐藤 ボブ")},
            {QStringLiteral("carol@velmio.test"), QStringLiteral("鈴木 キャロル")},
            {QStringLiteral("dave@velmio.test"), QStringLiteral("田中 デイブ")},
            {QStringLiteral("erin@velmio.test"), QStringLiteral("伊藤 エリン")},
            {QStringLiteral("frank@velmio.test"), QStringLiteral("渡辺 フランク")}};
}

QStringList generalLines() {
    return {QStringLiteral("おはようございます！"),
            QStringLiteral("今日の予定を共有します。午後は **顧客訪問** です。"),
            QStringLiteral("{next} 資料の確認をお願いできますか？"),
            QStringLiteral("了解です、確認しておきます"),
            QStringLiteral("オフィスの空調が直りました 🎉"),
            QStringLiteral("> 来月の目標\nユーザー数 *2倍*"),
            QStringLiteral("ランチ行く人いますか？"),
            QStringLiteral("お疲れさまでした。明日もよろしくお願いします。"),
            QStringLiteral("週報を書きました:\n- 契約 3 件\n- 問い合わせ対応 12 件"),
            QStringLiteral("{next} ありがとうございます！")};
}

QStringList devLines() {
    return {QStringLiteral("ビルドが通りました ✅"),
            QStringLiteral("`RoomStore` のクエリを見直しました。"),
            QStringLiteral("{next} レビューお願いします 🙏"),
            QStringLiteral("```cpp\nauto rooms = co_await api.fetchRooms(tenant);\n```"),
            QStringLiteral("テストが 1 件落ちています。調べます。"),
            QStringLiteral("原因はタイムゾーンでした。修正済みです。"),
            QStringLiteral("~~古い API~~ は来月削除予定です"),
            QStringLiteral("| 項目 | 状態 |\n|---|---|\n| 検索 | 完了 |\n| 通知 | 対応中 |"),
            QStringLiteral("パフォーマンス計測: 10,000 件で 12 ms"),
            QStringLiteral("マージしました")};
}

QStringList designLines() {
    return {QStringLiteral("配色を少し明るくしてみました"),
            QStringLiteral("{next} フォントサイズは 15 で良さそうです"),
            QStringLiteral("余白を 8px 単位に揃えました"),
            QStringLiteral("ダークモードも検討しましょう"), QStringLiteral("いいですね！")};
}

QStringList randomLines() {
    return {QStringLiteral("週末は山に行ってきました ⛰️"),
            QStringLiteral("おすすめのラーメン屋ありますか？"),
            QStringLiteral("駅前の新しいカフェ、コーヒーがおいしかったです ☕"),
            QStringLiteral("{next} 今度一緒に行きましょう"),
            QStringLiteral("猫の写真を撮りそびれました 🐈")};
}

// Every direct and small group room draws on this one list, so those rooms replay the same
// exchange with different speakers.
QStringList dmLines() {
    return {QStringLiteral("ちょっと相談してもいいですか？"), QStringLiteral("もちろんです"),
            QStringLiteral("見積もりの件、明日までに返事します"),
            QStringLiteral("ありがとうございます！"), QStringLiteral("了解です 👍")};
}

} // namespace velmio::devserver
