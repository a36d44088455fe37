// Incoming frames without a socket: decoding, the event stream, presence, away and typing.
#include "fake_channel_auth.h"
#include "log_capture.h"
#include "services/realtime/realtime_service.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace velmio;

namespace {

// Serializes compactly as UTF-8 text. It is used both for whole frames and for the "data" field,
// which many frames carry as JSON text nested inside the outer JSON.
QString json(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Builds a frame whose "data" is JSON text, not an object. For example, frame("x", "c", {{"a",
// 1}}) puts the string {"a":1} under "data", so the service has to parse twice.
QString frame(const QString& event, const QString& channel, const QJsonObject& data) {
    return json({{QStringLiteral("event"), event},
                 {QStringLiteral("channel"), channel},
                 {QStringLiteral("data"), json(data)}});
}

} // namespace

// Each test slot builds its own service, so no state carries from one slot or data row to the
// next.
class TestRealtimeFrames : public QObject {
    Q_OBJECT

    qint64 m_now = 1'700'000'000'000;

    std::unique_ptr<RealtimeService> makeService() {
        auto timings = test::fastTimings();
        // The service reads time through this lambda. Later changes to m_now, as in typingAgesOut,
        // move the service's clock without waiting.
        timings.nowMs = [this] { return m_now; };
        return std::make_unique<RealtimeService>(test::realtimeConfig(1),
                                                 test::FakeChannelAuth{}.request(), timings);
    }

    // "7:a:1" a copy's status, "init:7" joins marked away, "leave:7" leaves.
    void play(RealtimeService& service, const QString& step) {
        // "init:7" splits to ["init", "7"] and "7:a:1@8" to ["7", "a", "1@8"]. An empty device
        // such as "7::1" leaves parts[1] empty rather than dropping it.
        const QStringList parts = step.split(QLatin1Char(':'));
        const QString online = QStringLiteral("presence-online");
        // The joining member's id is sent as text and "away" sits in user_info, the member list's
        // own flag, not a copy's report.
        if (parts[0] == QLatin1String("init")) {
            service.handleFrame(frame(
                QStringLiteral("pusher_internal:member_added"), online,
                {{QStringLiteral("user_id"), parts[1]},
                 {QStringLiteral("user_info"), QJsonObject{{QStringLiteral("away"), true}}}}));
        } else if (parts[0] == QLatin1String("leave")) {
            // Leaving sends the id as a number while the other steps send text, so both forms of
            // user_id are exercised.
            service.handleFrame(frame(QStringLiteral("pusher_internal:member_removed"), online,
                                      {{QStringLiteral("user_id"), parts[1].toInt()}}));
        } else {
            // "7:a:1@8": the server names user 8 as the sender.
            const QStringList sent = parts[2].split(QLatin1Char('@'));
            // The status's "away" is true only for exactly "1". Any other text, such as "0",
            // reports the copy as active.
            QJsonObject status{{QStringLiteral("event"), QStringLiteral("client-status")},
                               {QStringLiteral("channel"), online},
                               {QStringLiteral("data"),
                                json({{QStringLiteral("user_id"), parts[0]},
                                      {QStringLiteral("device_id"), parts[1]},
                                      {QStringLiteral("away"), sent[0] == QLatin1String("1")}})}};
            // The top-level "user_id" beside "data" stands for the server-named sender. It is
            // added only when the step has an "@" part, so most steps carry the data's claim
            // alone.
            if (sent.size() > 1)
                status.insert(QStringLiteral("user_id"), sent[1]);
            service.handleFrame(json(status));
        }
    }

private Q_SLOTS:
    // A row's expected data is JSON text that decodesFrames parses back into an object, so key
    // order does not matter. Non-emitting rows leave channel, event and data empty; those columns
    // are not checked.
    void decodesFrames_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("emitted");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("parseFailed");

        const QString room = QStringLiteral("private-room.5");
        QTest::newRow("data as JSON text")
            << frame(
                   QStringLiteral("message.sent"), room,
                   QJsonObject{{QStringLiteral("message"), QJsonObject{{QStringLiteral("id"), 1}}}})
            << true << room << "message.sent"
            << R"({"message":{"id":1}})" << false;
        QTest::newRow("data as object")
            << R"({"event":"message.deleted","channel":"private-room.5","data":{"message_id":3}})"
            << true << room << "message.deleted"
            << R"({"message_id":3})" << false;
        // Data that is not a JSON object, whether text that won't parse, an array in text or a
        // bare number, still emits the event, with an empty object as data.
        QTest::newRow("data text not JSON")
            << R"({"event":"x","channel":"private-room.5","data":"not json"})" << true << room
            << "x"
            << "{}" << false;
        QTest::newRow("data text an array")
            << R"({"event":"x","channel":"private-room.5","data":"[1,2]"})" << true << room << "x"
            << "{}" << false;
        QTest::newRow("data a number")
            << R"({"event":"x","channel":"private-room.5","data":5})" << true << room << "x"
            << "{}" << false;
        // A numeric event or channel reaches listeners as its decimal text ("5", "12"), and empty
        // data text becomes an empty object.
        QTest::newRow("names of other types")
            << R"({"event":5,"channel":12,"data":""})" << true << "12"
            << "5"
            << "{}" << false;
        QTest::newRow("status on a room channel")
            << R"({"event":"client-status","channel":"private-room.5","data":{"away":true}})"
            << true << room << "client-status"
            << R"({"away":true})" << false;
        QTest::newRow("typing on a user channel")
            << R"({"event":"client-typing","channel":"private-user.3","data":{}})" << true
            << "private-user.3"
            << "client-typing"
            << "{}" << false;
        // A frame with no channel emits nothing; this covers the server ping too.
        QTest::newRow("no channel") << R"({"event":"message.sent","data":"{}"})" << false << ""
                                    << ""
                                    << "" << false;
        QTest::newRow("server ping") << R"({"event":"pusher:ping","data":{}})" << false << ""
                                     << ""
                                     << "" << false;
        QTest::newRow("pong") << R"({"event":"pusher:pong","channel":"private-room.5"})" << false
                              << ""
                              << ""
                              << "" << false;
        // Member events are not forwarded as events on a private channel either.
        QTest::newRow("member added on a private channel")
            << R"({"event":"pusher_internal:member_added","channel":"private-room.5","data":{"user_id":1}})"
            << false << ""
            << ""
            << "" << false;
        // Valid JSON that is not an object is dropped quietly: it emits nothing and logs no parse
        // failure.
        QTest::newRow("JSON but not an object") << "[1,2]" << false << ""
                                                << ""
                                                << "" << false;
        // Only text that is not JSON at all, including the empty frame, logs a parse failure.
        QTest::newRow("not JSON") << "{oops" << false << ""
                                  << ""
                                  << "" << true;
        QTest::newRow("empty frame") << "" << false << ""
                                     << ""
                                     << "" << true;
    }

    // The log capture and the spy start before the frame is handled, so every log line and signal
    // it causes is counted.
    void decodesFrames() {
        QFETCH(QString, raw);
        QFETCH(bool, emitted);
        QFETCH(QString, channel);
        QFETCH(QString, event);
        QFETCH(QString, data);
        QFETCH(bool, parseFailed);

        auto service = makeService();
        test::LogCapture logs;
        QSignalSpy events(service.get(), &RealtimeService::eventReceived);
        service->handleFrame(raw);

        QCOMPARE(events.size(), emitted ? 1 : 0);
        if (emitted) {
            const auto received = events.at(0).at(0).value<RealtimeEvent>();
            QCOMPARE(received.channel, channel);
            QCOMPARE(received.event, event);
            QCOMPARE(received.data, QJsonDocument::fromJson(data.toUtf8()).object());
        }
        const auto failures = logs.linesStartingWith(QStringLiteral("[Realtime] parse failed: "));
        QCOMPARE(failures.size(), parseFailed ? 1 : 0);
        // The failure line must end with " raw=" followed by the whole frame. For the empty frame
        // that means ending with " raw=" itself.
        if (parseFailed)
            QVERIFY(failures.first().endsWith(QStringLiteral(" raw=") + raw));
    }

    // The two frames must produce exactly these two lines, in this order and nothing else. The
    // error's data object is logged as compact JSON, and the subscription line names only the
    // channel.
    void logsServerErrorsAndSubscriptions() {
        auto service = makeService();
        test::LogCapture logs;
        const char* const error = R"({"event":"pusher:error","data":{"code":4009,"message":"no"}})";
        const char* const subscribed =
            R"({"event":"pusher_internal:subscription_succeeded","channel":"private-room.5","data":"{}"})";
        const QStringList expected{
            QString::fromUtf8(R"([Realtime] pusher error: {"code":4009,"message":"no"})"),
            QStringLiteral("[Realtime] subscribed: private-room.5")};
        service->handleFrame(QString::fromUtf8(error));
        service->handleFrame(QString::fromUtf8(subscribed));
        QCOMPARE(logs.lines(), expected);
    }

    // The server's error object is outside text: its log line is cut like any other.
    void longServerErrorIsCut() {
        auto service = makeService();
        test::LogCapture logs;
        const QString message(1000, QLatin1Char('x'));
        service->handleFrame(
            json({{QStringLiteral("event"), QStringLiteral("pusher:error")},
                  {QStringLiteral("data"), QJsonObject{{QStringLiteral("code"), 4200},
                                                       {QStringLiteral("message"), message}}}}));
        const QString prefix = QStringLiteral("[Realtime] pusher error: ");
        // The object's text is 24 characters before the message, then 1000 x's, then 2 closing
        // characters: 1026 in all. Only the first 300 are kept, which are the 24-character head
        // plus 276 x's.
        const QString whole =
            QStringLiteral(R"({"code":4200,"message":")") + message + QStringLiteral(R"("})");
        QCOMPARE(logs.lines(), QStringList{prefix + whole.left(300)});
    }

    // The member list's hash keys are user ids as text. "abc" is not numeric and is skipped,
    // leaving {12, 7, 9}; 9 says away false, so only 7 ends up away.
    void memberListTakesNumericIds() {
        auto service = makeService();
        service->setUserId(12);
        test::LogCapture logs;
        QSignalSpy online(service.get(), &RealtimeService::onlineUsersChanged);
        QSignalSpy away(service.get(), &RealtimeService::awayUsersChanged);
        const QJsonObject hash{{QStringLiteral("12"), QJsonObject{{QStringLiteral("away"), true}}},
                               {QStringLiteral("abc"), QJsonObject{}},
                               {QStringLiteral("7"), QJsonObject{{QStringLiteral("away"), true}}},
                               {QStringLiteral("9"), QJsonObject{{QStringLiteral("away"), false}}}};
        service->handleFrame(
            frame(QStringLiteral("pusher_internal:subscription_succeeded"),
                  QStringLiteral("presence-online"),
                  {{QStringLiteral("presence"), QJsonObject{{QStringLiteral("hash"), hash}}}}));

        // One onlineUsersChanged and one awayUsersChanged come from the single frame, each
        // carrying the whole set, not one signal per member.
        QCOMPARE(service->currentOnlineUsers(), QSet<qint64>({12, 7, 9}));
        QCOMPARE(online.size(), 1);
        QCOMPARE(online.at(0).at(0).value<QSet<qint64>>(), QSet<qint64>({12, 7, 9}));
        // The own entry of the list never marks the signed-in user away.
        QCOMPARE(service->currentAwayUsers(), QSet<qint64>({7}));
        QCOMPARE(away.size(), 1);
        QCOMPARE(logs.count(QStringLiteral("[Realtime] awayUsers updated: [7]")), 1);

        // Another presence channel has its own members and marks nobody away.
        service->handleFrame(frame(QStringLiteral("pusher_internal:subscription_succeeded"),
                                   QStringLiteral("presence-room.3"),
                                   {{QStringLiteral("presence"), 5}}));
        // The other channel's presence is a bare number. The online set keeps its members, yet
        // onlineUsersChanged is still emitted a second time.
        QCOMPARE(service->currentOnlineUsers(), QSet<qint64>({12, 7, 9}));
        QCOMPARE(online.size(), 2);
    }

    // "announced" counts "awayUsers updated" log lines and "emitted" counts awayUsersChanged
    // signals. A user is away only while every known copy (device) reports away.
    void awayRule_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QSet<qint64>>("away");
        QTest::addColumn<int>("announced");
        QTest::addColumn<int>("emitted");

        QTest::newRow("one active copy keeps the user present")
            << QStringList{"7:b:0", "7:a:1"} << QSet<qint64>{} << 0 << 0;
        QTest::newRow("every copy away")
            << QStringList{"7:b:0", "7:a:1", "7:b:1"} << QSet<qint64>{7} << 1 << 1;
        // The member list's mark counts as away, and announces once, until a copy reports active
        // and clears it, announcing again.
        QTest::newRow("member list mark until a copy reports")
            << QStringList{"init:7", "7:a:0"} << QSet<qint64>{} << 2 << 2;
        QTest::newRow("member list mark confirmed")
            << QStringList{"init:7", "7:a:1"} << QSet<qint64>{7} << 1 << 1;
        // Users 7 and 8 each announce once. Leaving removes 7 with a signal but no log line, hence
        // 2 announced and 3 emitted.
        QTest::newRow("leaving drops the user silently")
            << QStringList{"7:a:1", "8:a:1", "leave:7"} << QSet<qint64>{8} << 2 << 3;
        // After 7 leaves, device a's away report is forgotten. The new active device b alone
        // decides, so 7 stays present and nothing more is announced.
        QTest::newRow("leaving forgets the copies")
            << QStringList{"7:a:1", "leave:7", "7:b:0"} << QSet<qint64>{} << 1 << 2;
        // In neither of these rows does the differing server-named sender 8 end up away. The
        // status is not attributed to the named sender.
        QTest::newRow("the named sender counts")
            << QStringList{"7:a:1@8", "7:b:1@7"} << QSet<qint64>{7} << 1 << 1;
        QTest::newRow("a status claimed for another user")
            << QStringList{"7:a:0@7", "7:b:1@8"} << QSet<qint64>{} << 0 << 0;
        // A non-numeric user, an empty device or a non-numeric joining id changes nothing and
        // announces nothing.
        QTest::newRow("unparsable user or empty device")
            << QStringList{"x:a:1", "7::1", "init:y"} << QSet<qint64>{} << 0 << 0;
    }

    void awayRule() {
        QFETCH(QStringList, steps);
        QFETCH(QSet<qint64>, away);
        QFETCH(int, announced);
        QFETCH(int, emitted);

        auto service = makeService();
        test::LogCapture logs;
        QSignalSpy changes(service.get(), &RealtimeService::awayUsersChanged);
        for (const QString& step : steps)
            play(*service, step);
        // The final set is checked, and the last signal must carry that same set, not just the
        // right number of signals.
        QCOMPARE(service->currentAwayUsers(), away);
        QCOMPARE(logs.count(QStringLiteral("[Realtime] awayUsers updated: ")), announced);
        QCOMPARE(changes.size(), emitted);
        if (emitted > 0)
            QCOMPARE(changes.last().at(0).value<QSet<qint64>>(), away);
    }

    // The logged list follows the order in which users became away (9, 3, 5), not numeric order.
    void awayListInEntryOrder() {
        auto service = makeService();
        test::LogCapture logs;
        for (const char* step : {"9:a:1", "3:a:1", "5:a:1"})
            play(*service, QString::fromLatin1(step));
        QCOMPARE(logs.lines().last(), QStringLiteral("[Realtime] awayUsers updated: [9, 3, 5]"));
    }

    void typingAgesOut() {
        auto service = makeService();
        service->setUserId(12);
        // Member 31 has an empty listed name; it still shows, with that empty name.
        service->setRoomMembers(5, {{30, QStringLiteral("花子")}, {31, QString()}});
        QSignalSpy typing(service.get(), &RealtimeService::typingChanged);
        const QString room = QStringLiteral("private-room.5");
        service->handleFrame(frame(QStringLiteral("client-typing"), room,
                                   {{QStringLiteral("user_id"), 30},
                                    {QStringLiteral("user_name"), QStringLiteral("花子")}}));
        // This notice gives the id as text and no user_name, and it still counts.
        service->handleFrame(frame(QStringLiteral("client-typing"), room,
                                   {{QStringLiteral("user_id"), QStringLiteral("31")}}));
        QCOMPARE(typing.size(), 2);
        // typingChanged carries the room id taken from the "private-room.5" channel name.
        QCOMPARE(typing.at(0).at(0).toLongLong(), 5);

        const QMap<qint64, QString> both{{30, QStringLiteral("花子")}, {31, QString()}};
        QCOMPARE(service->typingUsersForRoom(5), both);
        // A notice shows while fewer than 6000 ms have passed since it arrived. At 5999 ms both
        // notices remain, and at exactly 6000 ms both are gone.
        m_now += 5'999;
        QCOMPARE(service->typingUsersForRoom(5), both);
        m_now += 1;
        QVERIFY(service->typingUsersForRoom(5).isEmpty());
        // Room 6 never received a notice, so it is empty regardless of time.
        QVERIFY(service->typingUsersForRoom(6).isEmpty());

        // Listeners hear about the room again once the notices may have aged out.
        QVERIFY(test::waitUntil([&] { return typing.size() == 4; }));
        QCOMPARE(typing.at(3).at(0).toLongLong(), 5);
    }

    // None of these three notices shows or reaches listeners as an event. They are the signed-in
    // user's own id, a room part that is not a number, and a boolean user_id.
    void typingIgnoresOwnAndUnparsable() {
        auto service = makeService();
        service->setUserId(12);
        QSignalSpy typing(service.get(), &RealtimeService::typingChanged);
        QSignalSpy events(service.get(), &RealtimeService::eventReceived);
        service->handleFrame(frame(QStringLiteral("client-typing"),
                                   QStringLiteral("private-room.5"),
                                   {{QStringLiteral("user_id"), 12}}));
        service->handleFrame(frame(QStringLiteral("client-typing"),
                                   QStringLiteral("private-room.abc"),
                                   {{QStringLiteral("user_id"), 30}}));
        service->handleFrame(frame(QStringLiteral("client-typing"),
                                   QStringLiteral("private-room.5"),
                                   {{QStringLiteral("user_id"), true}}));
        QCOMPARE(typing.size(), 0);
        QCOMPARE(events.size(), 0);
        QVERIFY(service->typingUsersForRoom(5).isEmpty());
    }

    // A typing notice's "user_id" and "user_name" are the sender's claim: only members of the
    // room show, under the member list's names; the signed-in user never shows; where the
    // server names the sender, the claim must match it.
    void typingShowsOnlyMembersUnderTheirListedNames_data() {
        QTest::addColumn<QJsonValue>("userId");
        QTest::addColumn<QJsonValue>("senderId"); // the server's "user_id" beside the data
        QTest::addColumn<QString>("shown");       // empty: nobody shows
        // An Undefined value inserted into a QJsonObject leaves the key out. "none" therefore
        // means the field is absent from the frame.
        const QJsonValue none(QJsonValue::Undefined);
        QTest::newRow("member") << QJsonValue(30) << none << QStringLiteral("花子");
        QTest::newRow("member as text")
            << QJsonValue(QStringLiteral("30")) << none << QStringLiteral("花子");
        QTest::newRow("non-member") << QJsonValue(99) << none << QString();
        QTest::newRow("signed-in user") << QJsonValue(12) << none << QString();
        // A sender given as text matching the numeric claim counts as agreeing.
        QTest::newRow("sender agrees")
            << QJsonValue(30) << QJsonValue(QStringLiteral("30")) << QStringLiteral("花子");
        QTest::newRow("sender differs") << QJsonValue(30) << QJsonValue(31) << QString();
        // With no claim in the data, the server-named sender alone is enough to show the member.
        QTest::newRow("sender without a claim") << none << QJsonValue(30) << QStringLiteral("花子");
        QTest::newRow("no sender, no claim") << none << none << QString();
    }
    void typingShowsOnlyMembersUnderTheirListedNames() {
        QFETCH(QJsonValue, userId);
        QFETCH(QJsonValue, senderId);
        QFETCH(QString, shown);
        auto service = makeService();
        service->setUserId(12);
        service->setRoomMembers(5, {{12, QStringLiteral("自分")},
                                    {30, QStringLiteral("花子")},
                                    {31, QStringLiteral("太郎")}});
        // The claimed name "社長" is no member's listed name. Whenever someone shows, the check
        // proves the member list's name replaced the claim.
        QJsonObject notice{{QStringLiteral("event"), QStringLiteral("client-typing")},
                           {QStringLiteral("channel"), QStringLiteral("private-room.5")},
                           {QStringLiteral("data"),
                            json({{QStringLiteral("user_id"), userId},
                                  {QStringLiteral("user_name"), QStringLiteral("社長")}})}};
        if (!senderId.isUndefined())
            notice.insert(QStringLiteral("user_id"), senderId);
        service->handleFrame(json(notice));
        const QMap<qint64, QString> typing = service->typingUsersForRoom(5);
        if (shown.isEmpty())
            QVERIFY2(typing.isEmpty(), qPrintable(typing.values().join(u',')));
        else
            QCOMPARE(typing, (QMap<qint64, QString>{{30, shown}}));
    }

    // Notices that came before the room's members were known show once they are, and the
    // typing line hears about it.
    void typingWaitsForTheMemberList() {
        auto service = makeService();
        service->setUserId(12);
        service->handleFrame(frame(QStringLiteral("client-typing"),
                                   QStringLiteral("private-room.5"),
                                   {{QStringLiteral("user_id"), 30}}));
        QVERIFY(service->typingUsersForRoom(5).isEmpty());
        // The spy starts after the notice, so the one signal it sees comes from setRoomMembers
        // making the held notice visible.
        QSignalSpy typing(service.get(), &RealtimeService::typingChanged);
        service->setRoomMembers(5, {{30, QStringLiteral("花子")}});
        QCOMPARE(typing.size(), 1);
        QCOMPARE(service->typingUsersForRoom(5),
                 (QMap<qint64, QString>{{30, QStringLiteral("花子")}}));
        // Replacing the member list with an empty one hides the notice again, without any new
        // frame.
        service->setRoomMembers(5, {}); // 30 left the room
        QVERIFY(service->typingUsersForRoom(5).isEmpty());
    }

    void deviceIdIsRandomHexPerInstance() {
        auto first = makeService();
        auto second = makeService();
        const QString id = first->myDeviceId();
        // The id is 32 lowercase hex characters. It stays the same across calls on one instance
        // and differs between two instances.
        QCOMPARE(id.size(), 32);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch());
        QCOMPARE(first->myDeviceId(), id);
        QVERIFY(second->myDeviceId() != id);
    }
};

// Runs every test slot under a non-GUI application object, which provides the event loop for
// signals and waits.
QTEST_GUILESS_MAIN(TestRealtimeFrames)
#include "test_realtime_frames.moc"
