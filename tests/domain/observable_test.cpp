/*
 * Checks that an observable delivers its current value on subscribing, then each change until the
 * subscription ends. A small source keeps its listeners in a vector, and the subscription it
 * returns removes the matching entry when cancelled or destroyed. The tests follow values through
 * moving, scope exit, map and just.
 */
#include "domain/observable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A minimal source: holds a value and tells every live listener on change.
class Source {
public:
    vyk::Observable<int> observable() {
        // The lambdas keep a raw pointer to the source, so it must outlive its observables and
        // subscriptions.
        return vyk::Observable<int>([this](vyk::Observable<int>::Listener listener) {
            const int id = _nextId++;
            _listeners.emplace_back(id, listener);
            // Calling the listener here gives a new subscriber the value at once, without waiting
            // for a change.
            listener(_value);
            // Removal goes by id, since stored callables cannot be compared with each other.
            return vyk::Subscription(
                [this, id] { std::erase_if(_listeners, [id](auto& l) { return l.first == id; }); });
        });
    }
    void set(int value) {
        _value = value;
        // A listener must not subscribe or cancel during this loop, because that would change the
        // vector being walked.
        for (auto& [id, listener] : _listeners) listener(value);
    }
    std::size_t listeners() const { return _listeners.size(); }

private:
    int _value = 1;
    int _nextId = 0;
    std::vector<std::pair<int, vyk::Observable<int>::Listener>> _listeners;
};

TEST(Observable, EmitsAtOnceThenOnEveryChangeUntilCancelled) {
    Source source;
    std::vector<int> seen;
    {
        vyk::Subscription subscription = source.observable().subscribe([&](int v) { seen.push_back(v); });
        source.set(2);
        // The duty to cancel moves along, so the old handle is inactive and the value 3 still
        // arrives exactly once.
        vyk::Subscription moved = std::move(subscription);
        EXPECT_FALSE(subscription.active());
        source.set(3);
    }
    // Leaving the block destroyed the moved handle and removed the listener, so the 4 is not seen.
    EXPECT_EQ(source.listeners(), 0u);
    source.set(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST(Observable, MapTransformsEveryValue) {
    Source source;
    std::vector<std::string> seen;
    // The handle must be kept: dropping it would end the subscription before set(5).
    auto subscription =
        source.observable().map([](int v) { return std::to_string(v * 10); }).subscribe([&](const std::string& v) {
            seen.push_back(v);
        });
    source.set(5);
    EXPECT_EQ(seen, (std::vector<std::string>{"10", "50"}));
    std::vector<int> once;
    auto just = vyk::Observable<int>::just(7).subscribe([&](int v) { once.push_back(v); });
    EXPECT_EQ(once, (std::vector<int>{7}));
}

}  // namespace
