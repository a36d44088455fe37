/*
 * Checks ChannelSigner on its own, without a server. sign() must reproduce fixed auth strings for
 * a known key, secret and socket id, and verify() must accept only the exact string for the exact
 * inputs. authorization() must build the reply body for private and presence channels. The static
 * validators must accept only well-formed socket ids and channel names.
 */
#include "realtime/channel_signer.h"

#include <QJsonDocument>
#include <QTest>

using velmio::devserver::ChannelSigner;

class TestChannelSigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The published examples of the Pusher channel authorisation.
    void signsLikeThePublishedExamples_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("channelData");
        QTest::addColumn<QString>("expected");
        // With no channel data the signature covers only the socket id and channel; the expected
        // value is the key, a colon and a lowercase hex digest.
        QTest::newRow("private")
            << "private-foobar" << QString()
            << "278d425bdf160c739803:"
               "58df8b0c36d6982b82c3ecf6b4662e34fe8c25bba48f5369f135bf843651c3a4";
        // The channel data text is signed as given, so any change to its spacing or key order
        // changes the digest.
        QTest::newRow("presence")
            << "presence-foobar"
            << R"({"user_id":10,"user_info":{"name":"Mr. Channels"}})"
            << "278d425bdf160c739803:"
               "31935e7d86dba64c2a90aed31fdc61869f9b22ba9d8863bba239c03ca481bc80";
    }
    void signsLikeThePublishedExamples() {
        QFETCH(QString, channel);
        QFETCH(QString, channelData);
        QFETCH(QString, expected);
        const ChannelSigner signer(QStringLiteral("278d425bdf160c739803"), "7ad3773142a6692b25b8");
        QCOMPARE(signer.sign(QStringLiteral("1234.1234"), channel, channelData), expected);
        QVERIFY(signer.verify(expected, QStringLiteral("1234.1234"), channel, channelData));
    }

    // Each check alters one input from what was signed, and every altered call must fail.
    void verifyRejectsAnythingElse() {
        const ChannelSigner signer(QStringLiteral("key"), "secret");
        const QString auth = signer.sign(QStringLiteral("1.2"), QStringLiteral("private-room.1"));
        QVERIFY(!signer.verify(auth, QStringLiteral("1.3"), QStringLiteral("private-room.1")));
        QVERIFY(!signer.verify(auth, QStringLiteral("1.2"), QStringLiteral("private-room.2")));
        // Adding channel data, even "{}", to a private signature makes it no longer verify.
        QVERIFY(!signer.verify(auth, QStringLiteral("1.2"), QStringLiteral("private-room.1"),
                               QStringLiteral("{}")));
        // Upper-casing changes both the key prefix and the hex digits, and verify must reject that
        // change of case.
        QVERIFY(!signer.verify(auth.toUpper(), QStringLiteral("1.2"),
                               QStringLiteral("private-room.1")));
        QVERIFY(!signer.verify(QString(), QStringLiteral("1.2"), QStringLiteral("private-room.1")));
        const ChannelSigner other(QStringLiteral("key"), "other secret");
        QVERIFY(!other.verify(auth, QStringLiteral("1.2"), QStringLiteral("private-room.1")));
    }

    void authorizationAnswers() {
        const ChannelSigner signer(QStringLiteral("key"), "secret");
        // A null avatar_url and a false away check that those values pass through user_info
        // unchanged.
        const QJsonObject info{{QStringLiteral("name"), QStringLiteral("ボブ")},
                               {QStringLiteral("avatar_url"), QJsonValue::Null},
                               {QStringLiteral("away"), false}};
        const auto room =
            signer.authorization(QStringLiteral("1.2"), QStringLiteral("private-room.3"), 7, info);
        QVERIFY(room);
        // A private channel's answer has exactly one key, with no channel_data at all.
        QCOMPARE(room->keys(), QStringList{QStringLiteral("auth")});
        QVERIFY(signer.verify(room->value(QStringLiteral("auth")).toString(), QStringLiteral("1.2"),
                              QStringLiteral("private-room.3")));

        const auto online =
            signer.authorization(QStringLiteral("1.2"), QStringLiteral("presence-online"), 7, info);
        QVERIFY(online);
        const QString channelData = online->value(QStringLiteral("channel_data")).toString();
        QVERIFY(signer.verify(online->value(QStringLiteral("auth")).toString(),
                              QStringLiteral("1.2"), QStringLiteral("presence-online"),
                              channelData));
        // channel_data is JSON text holding user_id and the given user_info unchanged.
        const QJsonObject data = QJsonDocument::fromJson(channelData.toUtf8()).object();
        QCOMPARE(data.value(QStringLiteral("user_id")).toInteger(), 7);
        QCOMPARE(data.value(QStringLiteral("user_info")).toObject(), info);

        // Invalid input yields an empty optional instead of a signature: a socket id with a
        // trailing space, or a channel name with a space.
        QVERIFY(!signer.authorization(QStringLiteral("1.2 "), QStringLiteral("private-room.3"), 7,
                                      info));
        QVERIFY(
            !signer.authorization(QStringLiteral("1.2"), QStringLiteral("private room"), 7, info));
    }

    void validatesSocketIdsAndChannelNames() {
        QVERIFY(ChannelSigner::isValidSocketId(QStringLiteral("123.456")));
        // Socket ids must be two runs of digits joined by one dot. Non-ASCII digits, a trailing
        // newline, an extra dot and empty runs are all refused.
        for (const char* bad : {"", "123", "123.", ".456", "1.2.3", "a.1", "1.2\n", "١.٢"})
            QVERIFY2(!ChannelSigner::isValidSocketId(QString::fromUtf8(bad)), bad);
        QVERIFY(ChannelSigner::isValidChannelName(QStringLiteral("presence-online")));
        QVERIFY(ChannelSigner::isValidChannelName(QStringLiteral("private-room.12")));
        QVERIFY(!ChannelSigner::isValidChannelName(QString()));
        QVERIFY(!ChannelSigner::isValidChannelName(QStringLiteral("private-room 1")));
        QVERIFY(!ChannelSigner::isValidChannelName(QStringLiteral("private-room.1\n")));
        // A 201-character name is refused even though it uses only letters.
        QVERIFY(!ChannelSigner::isValidChannelName(QString(201, QLatin1Char('a'))));
    }
};

QTEST_GUILESS_MAIN(TestChannelSigner)
#include "test_channel_signer.moc"
