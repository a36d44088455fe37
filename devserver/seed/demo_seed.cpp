/*
 * Fills an empty store with demo users, two tenants, rooms, several days of messages, and extras:
 * a poll, reactions, pins, attachments, a link preview, a bot with a webhook, tasks and unread
 * counts. run creates the users first and later steps take them from users_ by index, so decorate
 * must follow it. time_ starts three days back and moves forward with every message, so messages
 * get increasing timestamps. isPresent checks for the first demo account, so a caller can skip
 * seeding once it has run.
 */
#include "seed/demo_seed.h"

#include "api/api_context.h"
#include "api/attachment_files.h"
#include "api/dm_routes.h"
#include "auth/password_hasher.h"
#include "auth/secrets.h"
#include "seed/demo_files.h"
#include "seed/demo_lines.h"
#include "server/log.h"
#include "store/stores.h"

namespace velmio::devserver {

// Creates the room and its memberships; members must not be empty, because the first member
// becomes the creator and, in a group, the owner, while the rest join as members.
qint64 DemoSeed::room(qint64 tenantId, const QString& type, const QString& name,
                      const QList<qint64>& members, const QString& description) {
    RoomRecord record;
    record.tenantId = tenantId;
    record.type = type;
    record.name = name;
    record.description = description;
    record.isSelfDm = type == QLatin1String("direct") && members.size() == 1;
    record.createdBy = members.first();
    record.createdAt = Clock::format(time_);
    // Direct rooms are keyed by their first and last members, so a self room with a single member
    // passes the same id twice and is flagged isSelfDm.
    const QString key =
        type == QLatin1String("direct") ? directKey(members.first(), members.last()) : QString();
    const qint64 id = context_.stores.rooms.create(record, key);
    for (qsizetype i = 0; i < members.size(); ++i) {
        const QString role = type == QLatin1String("group") && i == 0 ? QStringLiteral("owner")
                                                                      : QStringLiteral("member");
        context_.stores.rooms.addMember(id, members.at(i), role, record.createdAt);
    }
    return id;
}

// Each message moves the clock on by 97 seconds; for example, the 110 general messages span about
// three hours. A quoted value of 0 means no quote, so that field stays unset.
qint64 DemoSeed::say(qint64 roomId, qint64 userId, const QString& body, qint64 quoted) {
    time_ = time_.addSecs(97);
    MessageRecord message;
    message.roomId = roomId;
    message.userId = userId;
    message.body = body;
    if (quoted != 0)
        message.quotedMessageId = quoted;
    message.createdAt = Clock::format(time_);
    message.updatedAt = message.createdAt;
    return context_.stores.messages.insert(message);
}

// System notices advance the clock by only 31 seconds and keep the acting user as their author.
qint64 DemoSeed::announce(qint64 roomId, qint64 userId, const QString& text) {
    time_ = time_.addSecs(31);
    MessageRecord message;
    message.roomId = roomId;
    message.userId = userId;
    message.type = QStringLiteral("system");
    message.body = text;
    message.createdAt = Clock::format(time_);
    message.updatedAt = message.createdAt;
    return context_.stores.messages.insert(message);
}

// Message i uses line i modulo the line count and speaker i modulo the speaker count, and {next}
// names speaker i+1. For example, with four speakers, message 3 comes from the fourth speaker and
// mentions the first as "@u" followed by that user's id. It returns the new message ids in order.
QList<qint64> DemoSeed::chatter(qint64 roomId, const QList<qint64>& speakers,
                                const QStringList& lines, int count) {
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        QString line = lines.at(i % lines.size());
        line.replace(QStringLiteral("{next}"),
                     QStringLiteral("@u%1").arg(speakers.at((i + 1) % speakers.size())));
        ids.append(say(roomId, speakers.at(i % speakers.size()), line));
    }
    return ids;
}

// The row and the file share one stored name, so the bytes written afterwards belong to this
// record; the MIME type comes from the file name.
void DemoSeed::attach(qint64 roomId, qint64 messageId, qint64 userId, const QString& name,
                      const QByteArray& content) {
    AttachmentRecord record{
        0,    messageId,         roomId,         userId,
        name, mimeTypeFor(name), content.size(), AttachmentFiles::newStoredName()};
    context_.stores.attachments.insert(record, Clock::format(time_));
    AttachmentFiles(context_).write(record.storedName, content);
}

// Walks the page of up to 50 messages backwards, counting messages by other users. At the
// (unread+1)th such message it sets the user's read mark there and stops, so the ones counted
// before it stay unread. If the page holds no more than `unread` of them, the earlier mark stays.
void DemoSeed::leaveUnread(qint64 roomId, qint64 userId, int unread) {
    const QList<MessageRecord> recent = context_.stores.messages.page(roomId, 0, 50);
    int seen = 0;
    for (auto it = recent.crbegin(); it != recent.crend(); ++it) {
        if (it->userId != userId && ++seen > unread) {
            context_.stores.rooms.setLastRead(roomId, userId, it->id);
            return;
        }
    }
}

// Finds users by email and the tenant by code instead of using users_, so it needs no earlier step
// of this object, and any user or tenant it cannot find is skipped.
void DemoSeed::addPictures() {
    Stores& s = context_.stores;
    // alice, bob, carol, dave, erin, frank: raster, vector, none, vector, raster, none.
    const QStringList avatars = {QStringLiteral("png"), QStringLiteral("svg"), QString(),
                                 QStringLiteral("svg"), QStringLiteral("png"), QString()};
    const QList<DemoPerson> people = demoPeople();
    for (qsizetype i = 0; i < people.size(); ++i) {
        if (const auto user = s.users.byEmail(people.at(i).email))
            s.users.setAvatar(user->id, avatars.at(i));
    }
    // The first tenant has a logo, the second shows the building mark.
    if (const auto tenant = s.tenants.byCode(QStringLiteral("velmio")))
        s.tenants.setLogo(tenant->id, QStringLiteral("svg"));
}

bool DemoSeed::isPresent() const {
    return context_.stores.users.byEmail(demoPeople().first().email).has_value();
}

void DemoSeed::run() {
    // Accounts and tenants are stamped with the real current time, while messages use time_, which
    // begins three days earlier.
    const QString now = context_.clock.nowText();
    time_ = context_.clock.now().addDays(-3);
    Stores& s = context_.stores;
    // One hasher with the configured iteration count hashes the same demo password for every
    // account.
    const PasswordHasher hasher(context_.options.passwordIterations);
    for (const DemoPerson& person : demoPeople())
        users_.append(
            s.users.create(person.email, person.name, hasher.hash(QLatin1String(password)), now));
    const qint64 alice = users_[0], bob = users_[1], carol = users_[2], dave = users_[3],
                 erin = users_[4], frank = users_[5];

    const qint64 velmio =
        s.tenants.create(QStringLiteral("velmio"), QStringLiteral("ヴェルミオ株式会社"), now);
    const qint64 hoshi =
        s.tenants.create(QStringLiteral("hoshizora"), QStringLiteral("星空デザイン"), now);
    const QStringList roles = {QStringLiteral("owner"), QStringLiteral("admin"),
                               QStringLiteral("member"), QStringLiteral("member"),
                               QStringLiteral("member")};
    // The first five users join the first tenant as owner, admin and three members; frank is only
    // in the second tenant, where he is its owner.
    for (int i = 0; i < 5; ++i)
        s.tenants.addMember(velmio, users_[i], roles[i]);
    s.tenants.addMember(hoshi, frank, QStringLiteral("owner"));
    s.tenants.addMember(hoshi, alice, QStringLiteral("member"));
    s.tenants.addMember(hoshi, dave, QStringLiteral("member"));

    const qint64 general =
        room(velmio, QStringLiteral("group"), QStringLiteral("全体"),
             {alice, bob, carol, dave, erin}, QStringLiteral("会社全体のお知らせと雑談"));
    const qint64 dev = room(velmio, QStringLiteral("group"), QStringLiteral("開発"),
                            {bob, alice, carol, dave}, QStringLiteral("デスクトップ版の開発"));
    const qint64 design =
        room(velmio, QStringLiteral("group"), QStringLiteral("デザイン"), {carol, alice, erin});
    const qint64 random =
        room(velmio, QStringLiteral("group"), QStringLiteral("雑談"), {erin, alice, bob, dave});
    // Group DMs and direct rooms have no name; the two self rooms each have a single member.
    const qint64 trio = room(velmio, QStringLiteral("group_dm"), {}, {alice, bob, carol});
    const qint64 aliceBob = room(velmio, QStringLiteral("direct"), {}, {alice, bob});
    const qint64 aliceCarol = room(velmio, QStringLiteral("direct"), {}, {alice, carol});
    const qint64 bobDave = room(velmio, QStringLiteral("direct"), {}, {bob, dave});
    const qint64 aliceSelf = room(velmio, QStringLiteral("direct"), {}, {alice});
    const qint64 star = room(hoshi, QStringLiteral("group"), QStringLiteral("プロジェクト星空"),
                             {frank, alice, dave});
    const qint64 frankAlice = room(hoshi, QStringLiteral("direct"), {}, {frank, alice});
    const qint64 hoshiTrio = room(hoshi, QStringLiteral("group_dm"), {}, {frank, alice, dave});
    const qint64 frankSelf = room(hoshi, QStringLiteral("direct"), {}, {frank});

    chatter(general, {alice, bob, carol, dave, erin}, generalLines(), 110);
    chatter(dev, {bob, alice, carol, dave}, devLines(), 90);
    chatter(design, {carol, alice, erin}, designLines(), 36);
    chatter(random, {erin, alice, bob, dave}, randomLines(), 40);
    chatter(trio, {alice, bob, carol}, dmLines(), 12);
    chatter(aliceBob, {bob, alice}, dmLines(), 10);
    chatter(aliceCarol, {carol, alice}, dmLines(), 8);
    chatter(bobDave, {dave, bob}, dmLines(), 6);
    say(aliceSelf, alice, QStringLiteral("自分用メモ: **金曜までに** 経費精算"));
    chatter(star, {frank, alice, dave}, devLines(), 30);
    chatter(frankAlice, {frank, alice}, dmLines(), 6);
    chatter(hoshiTrio, {frank, alice, dave}, dmLines(), 6);
    say(frankSelf, frank, QStringLiteral("- [ ] 見積もり送付\n- [x] ロゴ案提出"));
    // decorate runs after chatter, so its messages are the newest in those rooms, and before the
    // read marks, so those messages start out read as well.
    decorate(general, dev, design);

    // Everyone has read everything except what each demo needs to show as unread.
    for (const qint64 id : {general, dev, design, random, trio, aliceBob, aliceCarol, bobDave,
                            aliceSelf, star, frankAlice, hoshiTrio, frankSelf}) {
        // Every member first reads up to the room's last message, and then leaveUnread moves
        // selected marks back.
        for (const RoomMemberRecord& m : s.rooms.members(id))
            s.rooms.setLastRead(id, m.userId, s.rooms.lastMessageId(id));
    }
    // The unread counts, such as 5 in general for alice, are counted only over messages by other
    // users.
    leaveUnread(general, alice, 5);
    leaveUnread(dev, alice, 3);
    leaveUnread(aliceBob, alice, 2);
    leaveUnread(star, alice, 4);
    leaveUnread(general, bob, 2);
    addPictures();
    logLine(QStringLiteral("[devserver] demo data seeded"));
}

void DemoSeed::decorate(qint64 general, qint64 dev, qint64 design) {
    Stores& s = context_.stores;
    const qint64 alice = users_[0], bob = users_[1], carol = users_[2], dave = users_[3],
                 erin = users_[4];
    // All decorations share one timestamp, taken before the messages below advance time_.
    const QString at = Clock::format(time_);

    announce(general, erin, QStringLiteral("erin さんがグループに参加しました"));
    const qint64 question =
        say(general, bob, QStringLiteral("来週の全体会議、**火曜 10:00** で大丈夫ですか？"));
    say(general, carol, QStringLiteral("大丈夫です！"), question);
    const qint64 pollMessage =
        say(general, alice, QStringLiteral("忘年会の日程はどれがいいですか？"));
    // Poll options are indexed from 0, so bob and carol vote for the first date and erin votes for
    // the third.
    const qint64 pollId = s.polls.create(
        {0,
         pollMessage,
         QStringLiteral("忘年会の日程はどれがいいですか？"),
         {QStringLiteral("12/20 (金)"), QStringLiteral("12/23 (月)"), QStringLiteral("12/26 (木)")},
         false,
         {}});
    s.polls.vote(*s.polls.byId(pollId), bob, 0);
    s.polls.vote(*s.polls.byId(pollId), carol, 0);
    s.polls.vote(*s.polls.byId(pollId), erin, 2);
    // Each user and emoji pair is toggled once on a message that has no reactions yet.
    for (const auto& [user, emoji] : QList<QPair<qint64, QString>>{
             {bob, QStringLiteral("👍")}, {carol, QStringLiteral("👍")}, {dave, QStringLiteral("🎉")}})
        s.reactions.toggle(question, user, emoji, at);
    s.messages.setPin(question, at, alice);

    const qint64 release =
        say(dev, bob,
            QStringLiteral(
                "リリース手順をまとめました。`scripts/test` が通ってからタグを打ってください。"));
    attach(dev, release, bob, QStringLiteral("release-notes.txt"), demo_files::text());
    s.messages.setPin(release, at, bob);
    const qint64 link = say(dev, dave, QStringLiteral("参考: https://example.com/qt-docs"));
    s.messages.addLinkPreview(link, {QStringLiteral("https://example.com/qt-docs"),
                                     QStringLiteral("Qt ドキュメント"),
                                     QStringLiteral("Qt 6 のリファレンス"),
                                     {},
                                     QStringLiteral("example.com")});
    // The webhook ties the bot user to the dev room; the bot then posts through say like any other
    // author.
    const qint64 bot = s.users.createBot(QStringLiteral("CI"), at);
    s.webhooks.create({0,
                       dev,
                       QStringLiteral("CI"),
                       secrets::randomToken(), // per database: a fixed one would be public
                       bot,
                       bob,
                       {},
                       {},
                       at});
    say(dev, bot, QStringLiteral(":white_check_mark: ビルド #128 成功 (main)"));
    // The first task links the release message and is due two days after the current seed time.
    // The other two pass 0 for the message, and the last is created done, with `at` filling the
    // slot that the open tasks leave empty.
    s.tasks.create({0,
                    dev,
                    release,
                    QStringLiteral("リリースノートを確認"),
                    {},
                    alice,
                    bob,
                    Clock::format(time_.addDays(2)),
                    QStringLiteral("open"),
                    {},
                    at});
    s.tasks.create({0,
                    dev,
                    0,
                    QStringLiteral("サインイン画面のレビュー"),
                    QStringLiteral("文言もチェック"),
                    carol,
                    alice,
                    {},
                    QStringLiteral("open"),
                    {},
                    at});
    s.tasks.create({0,
                    dev,
                    0,
                    QStringLiteral("CI のキャッシュ設定"),
                    {},
                    dave,
                    bob,
                    {},
                    QStringLiteral("done"),
                    at,
                    at});

    announce(design, carol, QStringLiteral("carol さんがグループ名を「デザイン」に変更しました"));
    // Mentions use "@u" followed by a user id, the same form chatter produces for {next}.
    const qint64 mock =
        say(design, carol, QStringLiteral("新しいアイコン案です @u%1 @u%2").arg(alice).arg(erin));
    // A 96 by 64 gradient image is attached to the mock-up message, and a one-page PDF to the next
    // message.
    attach(design, mock, carol, QStringLiteral("icon-draft.png"), demo_files::png(96, 64));
    const qint64 guideline =
        say(design, erin, QStringLiteral("ガイドラインの PDF も置いておきます"));
    attach(design, guideline, erin, QStringLiteral("guideline.pdf"),
           demo_files::pdf("Velmio design guideline"));
    s.reactions.toggle(mock, alice, QStringLiteral("❤️"), at);
}

} // namespace velmio::devserver
