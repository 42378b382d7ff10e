#pragma once

// Waiting on the event loop without keeping a core busy.
//
// QCoreApplication::processEvents(flags, maxTime) never sleeps (it drops
// WaitForMoreEvents and returns as soon as nothing is pending), so a loop of
// it spins at full speed while it waits, taking the core that the server,
// the writer thread or the other test running beside it needs.
#include <functional>

namespace vyk::test {

/// Handles what is pending, or sleeps until the next event comes or
/// `maxWaitMs` pass, whichever is first.
void processEventsWaiting(int maxWaitMs = 5);

/// Runs the event loop until `done` holds or `limitMs` pass; whether it holds.
/// `done` is looked at after every event and at least every 5 ms, so a
/// condition another thread sets without an event is seen too.
bool waitUntilDone(const std::function<bool()>& done, int limitMs = 5000);

}  // namespace vyk::test
