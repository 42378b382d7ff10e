/*
 * Tests the container that builds cells on first read, remembers what they watch and rebuilds them
 * when an input changes. A Counter behind rootCell is the usual source of change; the cells a to d
 * derive from it and write their builds and disposals to a shared journal, so the tests can check
 * order as well as values. The journal outlives a single test, so the fixture clears it first and
 * afterwards checks that no element or container is left alive. Later tests define their own cells
 * for cycles, lifetimes, overrides, families, async tasks and streams, and the async ones run the
 * event loop through test::awaitTask.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/family.h"
#include "application/container/notifier_cell.h"
#include "application/container/provider_container.h"
#include "application/container/stream_cell.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

/// A small notifier like the application's: an int state and `changed`.
class Counter : public QObject {
    Q_OBJECT
public:
    int state() const { return _state; }
    void set(int value) {
        // An equal value emits nothing, so a test has to set a different number to start a
        // cascade: set(0) on a fresh Counter has no effect.
        if (value == _state) return;
        _state = value;
        // The state is stored before the signal, because the container rebuilds from it while the
        // signal is still being delivered, before set() returns.
        emit changed();
    }
signals:
    void changed();

private:
    int _state = 0;
};

/// Every build and dispose, in the order they happened.
std::vector<std::string>& journal() {
    // A function-local static is created at the first call, so it is ready whatever the order in
    // which globals are initialised.
    static std::vector<std::string> entries;
    return entries;
}

// Factories call this before they watch anything, so a cell's own build is noted ahead of its
// inputs: a first read of c starts with "build c". The disposal is registered anew by each build
// and therefore also runs before a rebuild. The name is captured by value because the callback
// outlives this call.
void note(const Ref& ref, const std::string& name) {
    journal().push_back("build " + name);
    ref.onDispose([name] { journal().push_back("dispose " + name); });
}

// root → a, b; c watches a and b; d watches only the parity of root.
const NotifierCell<Counter> rootCell("root");
// With root at 2, a gives 2 + 1 = 3, b gives 2 * 10 = 20 and c gives 23.
const Cell<int> aCell("a", [](const Ref& ref) {
    note(ref, "a");
    return ref.watch(rootCell).state() + 1;
});
const Cell<int> bCell("b", [](const Ref& ref) {
    note(ref, "b");
    return ref.watch(rootCell).state() * 10;
});
const Cell<int> cCell("c", [](const Ref& ref) {
    note(ref, "c");
    return ref.watch(aCell) + ref.watch(bCell);
});
const Cell<bool> dCell("d", [](const Ref& ref) {
    note(ref, "d");
    // Watches the result of the selector instead of the counter itself, so going from 0 to 2
    // leaves d alone and going from 2 to 3 rebuilds it.
    return ref.watch(rootCell.select([](const Counter& c) { return c.state() % 2 == 0; }));
});

class ContainerTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    void TearDown() override {
        // TearDown runs after the locals of the test body are gone, so a count above zero means
        // that something still holds an element or a container. The global cells are not counted;
        // they exist throughout.
        EXPECT_EQ(ElementBase::liveCount(), 0);
        EXPECT_EQ(ProviderContainer::liveCount(), 0);
    }
};

TEST_F(ContainerTest, ListenedCellsRebuildInDependencyOrderBeforeTheChangeReturns) {
    std::vector<std::string> heard;
    {
        ProviderContainer container;
        // Holding the subscription makes c and its inputs observed, which is why they rebuild at
        // once. The first value is not reported: heard stays empty until the change.
        auto sub = container.listen(
            cCell, [&](int value) { heard.push_back("c=" + std::to_string(value) + " after " + journal().back()); });
        // Root starts at 0, so a is 1, b is 0 and their sum is 1.
        EXPECT_EQ(container.read(cCell), 1);
        EXPECT_EQ(journal(), (std::vector<std::string>{"build c", "build a", "build b"}));
        journal().clear();

        container.read(rootCell).set(2);
        // Each disposes just before its own build; c comes after both inputs.
        EXPECT_EQ(journal(),
                  (std::vector<std::string>{"dispose a", "build a", "dispose b", "build b", "dispose c", "build c"}));
        // A single call although both inputs changed. Had c been rebuilt between them, a listener
        // would have heard 3 + 0 = 3 first.
        EXPECT_EQ(heard, (std::vector<std::string>{"c=23 after build c"}));
        journal().clear();
    }
    // Reverse creation order: c finished its first build last.
    EXPECT_EQ(journal(), (std::vector<std::string>{"dispose c", "dispose b", "dispose a"}));
}

TEST_F(ContainerTest, UnobservedCellsRebuildAtTheNextRead) {
    ProviderContainer container;
    EXPECT_EQ(container.read(aCell), 1);
    journal().clear();
    container.read(rootCell).set(4);
    // a is watched by nobody: it waits for its next read.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(container.read(aCell), 5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"dispose a", "build a"}));
}

TEST_F(ContainerTest, SelectRebuildsOnlyWhenTheSelectedPartChanges) {
    ProviderContainer container;
    std::vector<bool> heard;
    auto sub = container.listen(dCell, [&](bool even) { heard.push_back(even); });
    journal().clear();
    // The selector gives true for 0 as well as for 2, so d sees no change.
    container.read(rootCell).set(2);  // still even
    EXPECT_TRUE(journal().empty());
    container.read(rootCell).set(3);  // odd
    EXPECT_EQ(journal(), (std::vector<std::string>{"dispose d", "build d"}));
    EXPECT_EQ(heard, std::vector<bool>{false});

    std::vector<int> parities;
    // Listening to a selection works without a cell in between. Root is 3 here, so the parity
    // starts at 1; 5 keeps it and 6 turns it to 0, which gives a single call.
    auto selected = container.listen(rootCell.select([](const Counter& c) { return c.state() % 2; }),
                                     [&](int parity) { parities.push_back(parity); });
    container.read(rootCell).set(5);
    container.read(rootCell).set(6);
    EXPECT_EQ(parities, std::vector<int>{0});
}

TEST_F(ContainerTest, EqualValuesDoNotWakeWatchers) {
    // Root 5 and root 7 both give 3. The cell itself is rebuilt for 7, but its value is equal, so
    // the cascade stops there.
    const Cell<int> clamped("clamped", [](const Ref& ref) { return std::min(ref.watch(rootCell).state(), 3); });
    int builds = 0;
    const Cell<int> after("after", [&](const Ref& ref) {
        ++builds;
        return ref.watch(clamped);
    });
    ProviderContainer container;
    auto sub = container.listen(after, [](int) {});
    container.read(rootCell).set(5);
    container.read(rootCell).set(7);  // clamped stays 3
    // One build comes from listen and one from the step 0 to 3.
    EXPECT_EQ(builds, 2);
}

TEST_F(ContainerTest, AWatchCycleThrowsNamingIt) {
    // The lambdas capture this and look up the other member when they are run, so first can refer
    // to second before second is constructed. The struct must stay where it is while the cells are
    // in use.
    struct Cycle {
        Cell<int> first{"first", [this](const Ref& ref) { return ref.watch(second) + 1; }};
        Cell<int> second{"second", [this](const Ref& ref) { return ref.watch(first) + 1; }};
    } cycle;
    ProviderContainer container;
    try {
        // Building first watches second, which watches first while that is still being built. This
        // has to be detected, or the calls would recurse without end.
        container.read(cycle.first);
        FAIL() << "a cycle must throw";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "provider cycle: first → second → first");
    }
}

TEST_F(ContainerTest, AutoDisposeCellsGoWithTheirLastListener) {
    int disposed = 0;
    const Cell<int> passing(
        "passing",
        [&](const Ref& ref) {
            ref.onDispose([&] { ++disposed; });
            return ref.watch(rootCell).state();
        },
        CellLifetime::autoDispose);
    ProviderContainer container;
    auto first = container.listen(passing, [](int) {});
    auto second = container.listen(passing, [](int) {});
    first.cancel();
    // One listener is left, so the cell has to stay.
    EXPECT_TRUE(container.exists(passing));
    second.cancel();
    // The cell goes within cancel() itself; no event loop runs in between.
    EXPECT_FALSE(container.exists(passing));
    EXPECT_EQ(disposed, 1);
    EXPECT_TRUE(container.exists(rootCell));  // keep-alive cells stay
}

TEST_F(ContainerTest, OverridesReplaceFactoriesPerContainer) {
    ProviderContainer plain;
    // Only the factory of a is replaced, so b still follows root at 0 and c becomes 41 + 0. The
    // other container keeps its own a.
    ProviderContainer overridden({aCell.overrideWithValue(41)});
    EXPECT_EQ(plain.read(cCell), 1);
    EXPECT_EQ(overridden.read(cCell), 41);
}

TEST_F(ContainerTest, InvalidateRebuildsObservedCellsAtOnce) {
    int builds = 0;
    // The value is the number of builds. Listening makes the first, which is not reported;
    // invalidate makes the second, so 2 is heard without another read.
    const Cell<int> counted("counted", [&](const Ref&) { return ++builds; });
    ProviderContainer container;
    std::vector<int> heard;
    auto sub = container.listen(counted, [&](int v) { heard.push_back(v); });
    container.invalidate(counted);
    EXPECT_EQ(heard, std::vector<int>{2});
}

TEST_F(ContainerTest, ChangesMadeDuringTheCascadeWaitForIt) {
    ProviderContainer container;
    const NotifierCell<Counter> other("other");
    std::vector<std::string> order;
    auto subA = container.listen(aCell, [&](int v) {
        order.push_back("a=" + std::to_string(v));
        // The nested change is made while a's listeners are being told. It takes effect after that
        // round, so "other=2" comes second in the order.
        container.read(other).set(v);  // a change while listeners are told
    });
    auto subOther = container.listen(other, [&](Counter& c) { order.push_back("other=" + std::to_string(c.state())); });
    container.read(rootCell).set(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a=2", "other=2"}));
}

TEST_F(ContainerTest, FactoryErrorsAreRethrownOnRead) {
    // The return type has to be written out: a lambda that only throws would be deduced as void
    // and would not fit a factory of int.
    const Cell<int> failing("failing", [](const Ref&) -> int { throw std::runtime_error("no gateway"); });
    ProviderContainer container;
    EXPECT_THROW(container.read(failing), std::runtime_error);
}

TEST_F(ContainerTest, FamiliesKeepOneCellPerArgument) {
    const Family<QString, Cell<QString>> greeting("greeting", [](std::string name, const QString& who) {
        // The argument is captured by value because the factory runs later, when the caller's
        // reference may be gone.
        return std::make_unique<Cell<QString>>(std::move(name), [who](const Ref&) { return "hi " + who; });
    });
    ProviderContainer container;
    // Compares addresses, not contents: the same argument has to give the very same cell object on
    // a second call.
    EXPECT_EQ(&greeting(QStringLiteral("an")), &greeting(QStringLiteral("an")));
    EXPECT_EQ(container.read(greeting(QStringLiteral("an"))), QStringLiteral("hi an"));
    EXPECT_EQ(container.read(greeting(QStringLiteral("bo"))), QStringLiteral("hi bo"));
    EXPECT_EQ(greeting(QStringLiteral("bo")).name(), "greeting(bo)");
}

// Ends with the given value after the given time. The parameters are plain values, so they live in
// the coroutine for as long as it sleeps.
QCoro::Task<int> delayed(int value, int ms) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    co_return value;
}

TEST_F(ContainerTest, StaleAsyncResultsAreDroppedAndFutureFollowsTheRebuild) {
    int builds = 0;
    const AsyncCell<int> slow("slow", [&](Ref ref) -> QCoro::Task<int> {
        // Watched before the first co_await, so the dependency on root exists as soon as the build
        // has been started and set(1) below can trigger a rebuild.
        const int root = ref.watch(rootCell).state();
        ++builds;
        // The first build is slower than the second: its result must not land.
        const int value = co_await delayed(root * 100, builds == 1 ? 200 : 10);
        co_return value;
    });
    ProviderContainer container;
    auto sub = container.listen(slow, [](const AsyncState<int>&) {});
    EXPECT_TRUE(container.read(slow).isLoading);
    container.read(rootCell).set(1);
    // Asked for after the change, so it has to wait for the second build (1 * 100 after 10 ms) and
    // not end with the first (0 after 200 ms).
    auto result = test::awaitTask(container.future(slow));
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.value, 100);
    // Let the first task end: its value is dropped.
    test::awaitTask(delayed(0, 300));
    // The first task has ended by now, since 300 ms have passed on top. Had its result been taken,
    // the value would be 0.
    EXPECT_EQ(container.read(slow).value, 100);
    EXPECT_FALSE(container.read(slow).isLoading);
}

TEST_F(ContainerTest, ReloadKeepsThePreviousValue) {
    const AsyncCell<int> value("value", [](Ref ref) -> QCoro::Task<int> {
        const int root = ref.watch(rootCell).state();
        co_return co_await delayed(root, 5);
    });
    ProviderContainer container;
    auto sub = container.listen(value, [](const AsyncState<int>&) {});
    EXPECT_EQ(test::awaitTask(container.future(value)).value, 0);
    container.read(rootCell).set(3);
    // Looked at before the event loop runs again, so the 5 ms reload cannot have ended: the state
    // is loading and still carries the old 0.
    const auto& state = container.read(value);
    EXPECT_TRUE(state.isLoading);
    EXPECT_EQ(state.value, 0);
    EXPECT_EQ(test::awaitTask(container.future(value)).value, 3);
}

TEST_F(ContainerTest, FutureEndsWithAnErrorWhenTheContainerGoes) {
    // Sleeps for a minute, so within the test the future can end through the container's
    // destruction and not through its result.
    const AsyncCell<int> never("never", [](Ref) -> QCoro::Task<int> { co_return co_await delayed(1, 60000); });
    auto container = std::make_unique<ProviderContainer>();
    auto waiting = container->future(never);
    // The container goes while the future is still pending. The waiting coroutine has to be
    // resumed with an error, or it would hang.
    container.reset();
    auto result = test::awaitTask(std::move(waiting));
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.error);
}

TEST_F(ContainerTest, StreamCellsFollowTheirObservable) {
    struct Source {
        std::function<void(const int&)> listener;
    };
    // Shared by the observable, its cancel callback and the test, so the test can still look at
    // the listener after the container is gone.
    auto source = std::make_shared<Source>();
    const StreamCell<int> stream("stream", [source](const Ref&) {
        return Observable<int>([source](Observable<int>::Listener listener) {
            source->listener = listener;
            // The first value is sent while the container is subscribing, so the cell has a value
            // at its first read. As with other cells, this first value is not reported to the
            // listener.
            listener(1);
            return Subscription([source] { source->listener = nullptr; });
        });
    });
    {
        ProviderContainer container;
        std::vector<int> heard;
        auto sub = container.listen(stream, [&](const AsyncState<int>& s) { heard.push_back(*s.value); });
        EXPECT_EQ(container.read(stream).value, 1);
        source->listener(2);
        EXPECT_EQ(heard, std::vector<int>{2});
    }
    EXPECT_FALSE(source->listener);  // the container cancelled its subscription
}

}  // namespace
}  // namespace vyk

#include "provider_container_test.moc"
