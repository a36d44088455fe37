// The method channels between host and library, exercised in both directions.
#include "channel/method_channel.h"
#include "wait.h"

#include <QTest>

using namespace velmio;
using namespace std::chrono_literals;

// Each test joins a Host and a Library channel of the same name through one messenger, so a call
// from either side reaches the other's handler.
class TestMethodChannel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void libraryCallsHostAndGetsCopiedValue() {
        ChannelMessenger messenger;
        MethodChannel host(QStringLiteral("app.test/dock"), &messenger, ChannelSide::Host);
        MethodChannel library(QStringLiteral("app.test/dock"), &messenger, ChannelSide::Library);
        QVariantMap seen;
        // The handler gets the call and a reply callable, and the invoker's task resolves with the
        // result passed to reply.
        host.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
            seen = call.arguments.toMap();
            reply(MethodResult::success(QVariantMap{{QStringLiteral("ok"), true}}));
        });

        QVariantMap arguments{{QStringLiteral("count"), 3}};
        auto task = library.invokeMethod(QStringLiteral("setBadge"), arguments);
        // Changing the caller's map after invoking leaves the handler seeing 3, so the arguments
        // are fixed at the call.
        arguments.insert(QStringLiteral("count"), 99); // the caller's copy is its own
        const QVariant answer = test::await(std::move(task));

        QCOMPARE(seen.value(QStringLiteral("count")).toInt(), 3);
        QCOMPARE(answer.toMap().value(QStringLiteral("ok")).toBool(), true);
    }

    void hostCallsLibrary() {
        ChannelMessenger messenger;
        MethodChannel host(QStringLiteral("app.test/notify"), &messenger, ChannelSide::Host);
        MethodChannel library(QStringLiteral("app.test/notify"), &messenger, ChannelSide::Library);
        QString tappedRoom;
        library.setMethodCallHandler([&](const MethodCall& call, MethodReply reply) {
            tappedRoom = call.arguments.toMap().value(QStringLiteral("room_id")).toString();
            reply(MethodResult::success());
        });
        // notify sends a call from the host. The library handler runs later, so the test waits for
        // tappedRoom to fill.
        host.notify(QStringLiteral("onNotificationTap"),
                    QVariantMap{{QStringLiteral("room_id"), QStringLiteral("12")}});
        QVERIFY(test::waitUntil([&] { return !tappedRoom.isEmpty(); }));
        QCOMPARE(tappedRoom, QStringLiteral("12"));
    }

    void answersAreAsynchronous() {
        ChannelMessenger messenger;
        MethodChannel host(QStringLiteral("c"), &messenger, ChannelSide::Host);
        MethodChannel library(QStringLiteral("c"), &messenger, ChannelSide::Library);
        bool handled = false;
        host.setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
            handled = true;
            reply(MethodResult::success(1));
        });
        auto task = library.invokeMethod(QStringLiteral("m"));
        // invokeMethod returns before the handler has run; only awaiting turns the loop and lets
        // it answer.
        QVERIFY(!handled); // nothing runs before the event loop turns
        QCOMPARE(test::await(std::move(task)).toInt(), 1);
    }

    void errorsCarryCodeMessageAndDetails_data() {
        // The kind is stored as int and cast back, both for the comparison and to choose the
        // method.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("peer error") << int(ChannelError::Kind::Failed) << "EMPTY_SCRIPT"
                                    << "script is empty";
        QTest::newRow("unknown method")
            << int(ChannelError::Kind::NotImplemented) << "NOT_IMPLEMENTED"
            << "";
    }

    void errorsCarryCodeMessageAndDetails() {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, message);
        ChannelMessenger messenger;
        MethodChannel host(QStringLiteral("u"), &messenger, ChannelSide::Host);
        MethodChannel library(QStringLiteral("u"), &messenger, ChannelSide::Library);
        // The handler answers runAdminAppleScript with an error of its own and any other method
        // with notImplemented, which reaches the caller as NotImplemented.
        host.setMethodCallHandler([](const MethodCall& call, MethodReply reply) {
            if (call.method == QLatin1String("runAdminAppleScript"))
                reply(MethodResult::error(QStringLiteral("EMPTY_SCRIPT"),
                                          QStringLiteral("script is empty"), QString()));
            else
                reply(MethodResult::notImplemented());
        });
        const QString method = kind == int(ChannelError::Kind::Failed)
                                   ? QStringLiteral("runAdminAppleScript")
                                   : QStringLiteral("noSuchMethod");
        try {
            test::await(library.invokeMethod(method));
            QFAIL("expected a channel error");
        } catch (const ChannelError& e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.code(), code);
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
    }

    void withoutMessengerNobodyAnswersAndTheCallFailsAtOnce() {
        // Without a messenger nothing can answer. The channel's bound is an hour but the await
        // allows only 2 s, so NoAnswer must come at once.
        MethodChannel alone(QStringLiteral("alone"), nullptr, ChannelSide::Library, 1h);
        try {
            test::await(alone.invokeMethod(QStringLiteral("currentBadge")), 2s);
            QFAIL("expected no answer");
        } catch (const ChannelError& e) {
            QCOMPARE(e.kind(), ChannelError::Kind::NoAnswer);
        }
    }

    void callBeforeRegistrationGetsNoAnswerAndFailsAfterBound() {
        ChannelMessenger messenger;
        // The library channel waits at most 100 ms. The host exists but has no handler yet, so the
        // first call ends as NoAnswer.
        MethodChannel library(QStringLiteral("late"), &messenger, ChannelSide::Library, 100ms);
        MethodChannel host(QStringLiteral("late"), &messenger, ChannelSide::Host);
        bool handled = false;
        auto task = library.invokeMethod(QStringLiteral("currentBadge"));
        try {
            test::await(std::move(task));
            QFAIL("expected no answer");
        } catch (const ChannelError& e) {
            QCOMPARE(e.kind(), ChannelError::Kind::NoAnswer);
        }
        // Registering afterwards answers only new calls.
        host.setMethodCallHandler([&](const MethodCall&, MethodReply reply) {
            handled = true;
            reply(MethodResult::success(QStringLiteral("3")));
        });
        // A call made after the handler is set is answered. The earlier call is not replayed.
        QCOMPARE(test::await(library.invokeMethod(QStringLiteral("currentBadge"))).toString(),
                 QStringLiteral("3"));
        QVERIFY(handled);
    }

    void secondReplyIsIgnored() {
        ChannelMessenger messenger;
        MethodChannel host(QStringLiteral("twice"), &messenger, ChannelSide::Host);
        MethodChannel library(QStringLiteral("twice"), &messenger, ChannelSide::Library);
        // The handler replies twice, but only the first reply reaches the caller, so the result is
        // 1.
        host.setMethodCallHandler([](const MethodCall&, MethodReply reply) {
            reply(MethodResult::success(1));
            reply(MethodResult::success(2));
        });
        QCOMPARE(test::await(library.invokeMethod(QStringLiteral("m"))).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMethodChannel)
#include "test_method_channel.moc"
