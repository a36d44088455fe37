// Each kind of container entry: services, state, auto-disposed asynchronous entries,
// families and derived values.
#include "container/async_family.h"
#include "container/async_provider.h"
#include "container/derived_provider.h"
#include "container/service_provider.h"
#include "container/state_provider.h"
#include "container/stream_provider.h"
#include "wait.h"

#include <QCoroSignal>
#include <QTest>

#include <stdexcept>

using namespace velmio;

namespace {

// A hand-operated result source: computations wait on it until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    // Waits for opened and unpacks its value and error text. It counts the resumption, then throws
    // when the error text is non-empty and otherwise returns the value.
    QCoro::Task<int> next() {
        const auto [value, error] = co_await qCoro(this, &Gate::opened);
        ++resumed;
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        co_return value;
    }
    // Opens the gate and lets the waiting computation finish.
    void open(int value) { settle(value, QString()); }
    // The value 0 is never returned, because next() throws first.
    void fail(const QString& error) { settle(0, error); }

    // The number of waits that have finished. settle() compares it before and after to know that
    // the waiting computation actually ran.
    int resumed = 0;

private:
    // After emitting, waits until a computation has resumed, then runs queued events so the
    // container has handled the result before the test reads it. If nothing was waiting, the
    // QVERIFY records a failure and returns from settle only.
    void settle(int value, const QString& error) {
        const int before = resumed;
        Q_EMIT opened(value, error);
        QVERIFY(test::waitUntil([&] { return resumed > before; }));
        QCoreApplication::processEvents();
    }

Q_SIGNALS:
    void opened(int value, QString error);
};

// Appends "destroyed <name>" to the shared log when destroyed, so tests can see the order of
// destruction. The log is not owned and must outlive every Counter.
struct Counter {
    explicit Counter(QStringList* log, QString name)
        : m_log(log)
        , m_name(std::move(name)) {}
    ~Counter() { m_log->append(QStringLiteral("destroyed ") + m_name); }
    QStringList* m_log;
    QString m_name;
};

// The family parameter. Defaulted equality and a qHash over both fields make equal keys hash
// equally, as hashed lookup requires.
struct Key {
    int room;
    QString status;
    bool operator==(const Key&) const = default;
};
size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.room, key.status);
}

} // namespace

class TestProviderContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void servicesAreMadeOnceAndOutliveTheirDependants() {
        QStringList log;
        int made = 0;
        // made counts how many times the base factory runs.
        const ServiceProvider<Counter> base([&](ProviderContainer&) {
            ++made;
            return std::make_unique<Counter>(&log, QStringLiteral("base"));
        });
        // The dependant's factory reads base, so base exists before the dependant is made.
        const ServiceProvider<Counter> dependant([&](ProviderContainer& c) {
            c.read(base);
            return std::make_unique<Counter>(&log, QStringLiteral("dependant"));
        });
        {
            ProviderContainer container{AppConfig{}};
            Counter& first = container.read(dependant);
            QCOMPARE(&container.read(dependant), &first);
            container.read(base);
            QCOMPARE(made, 1);
        }
        // The dependant is destroyed before the base it used.
        QCOMPARE(log, QStringList({"destroyed dependant", "destroyed base"}));
    }

    void overrideReplacesTheFactoryBeforeFirstUse() {
        QStringList log;
        const ServiceProvider<Counter> service(
            [&](ProviderContainer&) { return std::make_unique<Counter>(&log, "real"); });
        ProviderContainer container{AppConfig{}};
        // The override is installed before the first read, so the real factory never runs.
        container.overrideWith(service, [&](ProviderContainer&) {
            return std::make_unique<Counter>(&log, QStringLiteral("fake"));
        });
        QCOMPARE(container.read(service).m_name, QStringLiteral("fake"));
    }

    void stateNotifiesOnlyRealChanges() {
        const StateProvider<std::optional<QString>> tenant(std::nullopt);
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(tenant);
        int changes = 0;
        watched.onChange(this, [&] { ++changes; });
        container.set(tenant, QStringLiteral("acme"));
        // Setting an equal value again does not notify, so only one change is counted.
        container.set(tenant, QStringLiteral("acme"));
        QCOMPARE(changes, 1);
        QCOMPARE(container.read(tenant), std::optional<QString>(QStringLiteral("acme")));
    }

    void asyncEntryLoadsKeepsValueWhileReloadingAndHoldsErrors() {
        Gate gate;
        int computed = 0;
        const AsyncProvider<int> number([&](Ref) {
            ++computed;
            return gate.next();
        });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(number);
        // Before the gate opens, the entry is loading and has no value.
        QVERIFY(watched.value().isLoading());
        QVERIFY(!watched.value().hasValue());

        gate.open(7);
        QVERIFY(!watched.value().isLoading());
        QCOMPARE(watched.value().value(), std::optional<int>(7));

        // Invalidation while watched recomputes at once, showing the previous value.
        container.invalidate(number);
        // computed reaching 2 shows that the recomputation started inside invalidate() itself.
        QCOMPARE(computed, 2);
        QVERIFY(watched.value().isLoading());
        QCOMPARE(watched.value().valueOr(0), 7);

        gate.fail(QStringLiteral("boom"));
        QVERIFY(!watched.value().isLoading());
        QVERIFY(watched.value().hasError());
        // The exception's message becomes the error text, and the previous value 7 is still
        // available.
        QCOMPARE(watched.value().errorText(), QStringLiteral("boom"));
        QCOMPARE(watched.value().valueOr(0), 7);

        container.invalidate(number);
        gate.open(8);
        // A successful reload clears the earlier error.
        QVERIFY(!watched.value().hasError());
        QCOMPARE(watched.value().valueOr(0), 8);
    }

    // A seed (what was kept from before) shows while the first computation runs, only then.
    void seedShowsUntilTheFirstAnswer() {
        Gate gate;
        int seeded = 0;
        const AsyncProvider<int> number([&](Ref) { return gate.next(); },
                                        [&](ProviderContainer&) -> std::optional<int> {
                                            ++seeded;
                                            return 5;
                                        });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(number);
        QVERIFY(watched.value().isLoading());
        // The seed value 5 is shown while the first computation is still loading.
        QCOMPARE(watched.value().value(), std::optional<int>(5));
        gate.open(7);
        QVERIFY(!watched.value().isLoading());
        QCOMPARE(watched.value().value(), std::optional<int>(7));
        container.invalidate(number);
        QCOMPARE(watched.value().valueOr(0), 7); // a reload shows the last answer, not the seed
        gate.open(8);
        // The seed function ran only once, when the entry was created; later reloads do not call
        // it again.
        QCOMPARE(seeded, 1);
    }

    // When what it depends on changes (another tenant), the kept value for that shows while
    // the new computation runs, not the previous value; without one the previous stays.
    void aChangedDependencyShowsItsKeptValue() {
        Gate gate;
        const StateProvider<int> tenant(0);
        const AsyncProvider<int> number(
            [&](Ref ref) {
                ref.watch(tenant);
                return gate.next();
            },
            [&](ProviderContainer& c) -> std::optional<int> {
                // Tenant 0 keeps nothing, and tenant n keeps n * 100. Changing to tenant 2
                // therefore shows 200 while loading.
                const int which = c.read(tenant);
                return which > 0 ? std::optional<int>(which * 100) : std::nullopt;
            });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(number);
        QVERIFY(!watched.value().hasValue()); // nothing kept for no tenant
        // The first computation finishes with 1 before the dependency changes.
        gate.open(1);
        container.set(tenant, 2);
        QVERIFY(watched.value().isLoading());
        QCOMPARE(watched.value().value(), std::optional<int>(200));
        // The tenant-2 computation answers 3. The plain reload that follows keeps showing 3, and
        // opening with 4 lets that reload finish.
        gate.open(3);
        container.invalidate(number); // a plain reload keeps the answer
        QCOMPARE(watched.value().value(), std::optional<int>(3));
        gate.open(4);
    }

    void staleResultOfAnEarlierComputationIsDropped() {
        Gate first;
        Gate second;
        int computed = 0;
        const AsyncProvider<int> number(
            [&](Ref) { return ++computed == 1 ? first.next() : second.next(); });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(number);
        container.invalidate(number);
        second.open(2);
        // The older computation answers last, and its 1 is dropped, so the newer 2 stays.
        first.open(1);
        QCOMPARE(watched.value().valueOr(0), 2);
    }

    void asyncEntryIsDiscardedWhenNobodyWatches() {
        Gate gate;
        int computed = 0;
        const AsyncProvider<int> number([&](Ref) {
            ++computed;
            return gate.next();
        });
        ProviderContainer container{AppConfig{}};
        QPointer<Entry> entry;
        {
            auto watched = container.watch(number);
            entry = &watched.entry();
            gate.open(1);
        }
        // The entry is deleted some time after its last watcher goes, so the test waits on the
        // QPointer until it is null.
        QVERIFY(test::waitUntil([&] { return entry.isNull(); }));
        // Invalidating an entry nobody watches computes nothing.
        container.invalidate(number);
        QCOMPARE(computed, 1);

        // A new watcher creates a fresh entry that computes again and has no value yet; the
        // earlier 1 was not kept.
        auto again = container.watch(number);
        QCOMPARE(computed, 2);
        QVERIFY(!again.value().hasValue());
        gate.open(2);
        QCOMPARE(again.value().valueOr(0), 2);
    }

    void dependencyChangeRecomputesWatchedEntry() {
        const StateProvider<QString> tenant(QString{});
        QStringList fetched;
        const AsyncProvider<QString> rooms([&](Ref ref) -> QCoro::Task<QString> {
            const QString code = ref.watch(tenant);
            fetched.append(code);
            co_return QStringLiteral("rooms of ") + code;
        });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(rooms);
        container.set(tenant, QStringLiteral("b"));
        // Changing the watched tenant reruns the computation, so both codes are fetched in order.
        // This computation never suspends, and its new value is checked right after set.
        QCOMPARE(fetched, QStringList({"", "b"}));
        QCOMPARE(watched.value().valueOr({}), QStringLiteral("rooms of b"));
    }

    void familyMembersAreSharedPerEqualParameter() {
        int computed = 0;
        const AsyncFamily<QString, Key> tasks([&](Ref, Key key) -> QCoro::Task<QString> {
            ++computed;
            co_return QString::number(key.room) + key.status;
        });
        ProviderContainer container{AppConfig{}};
        auto a = container.watch(tasks({1, QStringLiteral("open")}));
        auto b = container.watch(tasks({1, QStringLiteral("open")}));
        auto c = container.watch(tasks({1, QStringLiteral("done")}));
        QCOMPARE(&a.entry(), &b.entry());
        QVERIFY(&a.entry() != &c.entry());
        // Two distinct keys, so exactly two computations ran.
        QCOMPARE(computed, 2);
        QCOMPARE(c.value().valueOr({}), QStringLiteral("1done"));

        // Invalidating one watched member recomputes only that member.
        container.invalidate(tasks({1, QStringLiteral("done")}));
        QCOMPARE(computed, 3);
    }

    void derivedValueFollowsItsSourcesAndKeepsLastGoodList() {
        Gate gate;
        const StateProvider<int> bonus(0);
        const AsyncProvider<int> listed([&](Ref) { return gate.next(); });
        const DerivedProvider<int> total(
            [&](Ref ref) { return ref.watch(listed).valueOr(0) + ref.watch(bonus); });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(total);
        int changes = 0;
        watched.onChange(this, [&] { ++changes; });
        QCOMPARE(watched.value(), 0);
        gate.open(5);
        // Before the list answers, valueOr gives 0. Afterward the total is 5, and adding the bonus
        // of 2 gives 7.
        QCOMPARE(watched.value(), 5);
        container.set(bonus, 2);
        QCOMPARE(watched.value(), 7);

        container.invalidate(listed);
        // While the list reloads, and after it fails, ref.watch(listed) keeps giving the last good
        // 5, so the total stays 7.
        QCOMPARE(watched.value(), 7);
        gate.fail(QStringLiteral("offline"));
        QCOMPARE(watched.value(), 7);
        // Only the steps to 5 and to 7 changed the value. The reload and the failure are not
        // counted as changes.
        QCOMPARE(changes, 2);
    }

    void derivedValueReleasesItsSourcesWhenUnwatched() {
        Gate gate;
        const AsyncProvider<int> listed([&](Ref) { return gate.next(); });
        const DerivedProvider<int> total([&](Ref ref) { return ref.watch(listed).valueOr(0); });
        ProviderContainer container{AppConfig{}};
        QPointer<Entry> source;
        {
            auto watched = container.watch(total);
            // While the derived value is watched, the list entry it depends on exists.
            source = listed.find(container);
            QVERIFY(source);
        }
        // Once the derived value is unwatched, the list entry it watched is discarded as well.
        QVERIFY(test::waitUntil([&] { return source.isNull(); }));
        gate.open(1); // the abandoned computation still runs to its end; its result is dropped
    }

    void streamHoldsTheLatestItemFromItsFirstOn() {
        Gate source;
        const StreamProvider<int> latest([&](ProviderContainer&, StreamEntry<int>& entry) {
            // The connection's context is the entry, so Qt drops the connection when the entry is
            // destroyed.
            QObject::connect(&source, &Gate::opened, &entry,
                             [e = &entry](int value, const QString&) { e->push(value); });
        });
        ProviderContainer container{AppConfig{}};
        auto watched = container.watch(latest);
        // The entry is loading until the first item is pushed.
        QVERIFY(watched.value().isLoading());
        Q_EMIT source.opened(3, {});
        Q_EMIT source.opened(4, {});
        QCOMPARE(watched.value().valueOr(0), 4);
        // read() returns the same latest item that the watcher sees.
        QCOMPARE(container.read(latest).valueOr(0), 4);
    }

    void futureWaitsForTheSettledValue() {
        Gate gate;
        const AsyncProvider<int> number([&](Ref) { return gate.next(); });
        ProviderContainer container{AppConfig{}};
        // The zero timer opens the gate only once the event loop runs, after future() has started
        // the computation waiting on it.
        QTimer::singleShot(0, &gate, [&] { gate.open(42); });
        QCOMPARE(test::await(container.future(number)), 42);
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "test_provider_container.moc"
