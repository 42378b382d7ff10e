#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "application/providers/shell_providers.h"
#include "core/counter/counter_device_keeper.h"
#include "core/counter/counter_offline_desk.h"
#include "core/counter/counter_operator_notifier.h"
#include "domain/counter/counter_permission_set.h"

namespace vyk {

class CounterGateway;
class CounterSecureStore;
class RootNavigation;
class SecureStorage;

/// The secure storage of the counter: the system keyring (tests override it
/// with a memory one).
extern const Cell<std::shared_ptr<SecureStorage>> counterSecureStorageProvider;
/// The one secure store (and its write chain) that every counter store shares.
extern const Cell<std::shared_ptr<CounterSecureStore>> counterSecureStoreProvider;
/// None unless sign-in runs on the current API.
extern const Cell<std::shared_ptr<CounterGateway>> counterGatewayProvider;
/// The operator at the counter; every change of account, user or store clears it.
extern const NotifierCell<CounterOperatorNotifier> counterOperatorNotifierProvider;
/// A device session is in force for the current session (saved or restored).
extern const NotifierCell<FeatureSwitchNotifier> counterDeviceSessionActiveProvider;
/// The current session came from a restored device session.
extern const NotifierCell<FeatureSwitchNotifier> counterDeviceSessionRestoredProvider;
/// The store parameters as the counter weighs them (loaded, from the server).
extern const Cell<CounterParamsView> counterParamsViewProvider;
/// The signed-in user's own counter permissions; none while role permissions
/// are off, without a store or a counter gateway, or after a failure.
extern const AsyncCell<std::optional<CounterPermissionSet>> myCounterPermissionsProvider;
/// The counter's clock: every time of an offline check or record (tests
/// inject their own).
extern const Cell<std::function<DateTime()>> counterClockProvider;
/// The offline PIN and card match on a worker thread.
extern const Cell<CounterOfflineDesk::Matcher> offlineCounterMatcherProvider;
extern const Cell<std::shared_ptr<CounterOfflineDesk>> counterOfflineDeskProvider;
/// Where the keeper sends the terminal back to sign-in.
extern const Cell<std::shared_ptr<RootNavigation>> rootNavigationProvider;
/// How often the keeper pulls the staff bundle (tests shorten it).
extern const Cell<std::chrono::milliseconds> counterPullIntervalProvider;
/// Read once by the application root so it lives for the whole run.
extern const Cell<std::shared_ptr<CounterDeviceKeeper>> counterDeviceKeeperProvider;

/// The terminal's serial: the stored "pos.serial", created once when missing.
QString counterPosSerial(ProviderContainer& container);

/// The sign-in flow's counter hooks: the store's switch (on, off, or none when
/// neither the server nor the cache answers), the operator after a password
/// sign-in, and the device session's save and restore.
void installCounterHooks(ShellNeighbours& hooks, ProviderContainer& container);

}  // namespace vyk
