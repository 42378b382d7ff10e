/*
 * Wires the favourite lists notifier to the session, settings and gateway providers. A change of
 * the watched account and location key calls start again, and the notifier later fetches gateway,
 * identity and user name through callbacks.
 */
#include "application/favorites/favorite_groups_provider.h"

#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"

namespace vyk {

const NotifierCell<FavoriteGroupsNotifier> favoriteGroupsProvider(
    "favoriteGroupsProvider", NotifierCell<FavoriteGroupsNotifier>::defaultCreate(),
    [](FavoriteGroupsNotifier& notifier, const Ref& ref) {
        // Only a change of account or store loads again, not a new logo.
        ref.watch(sessionProvider.select([](const SessionNotifier& n) {
            // The separator keeps pairs apart: "1" with "23" and "12" with "3" would otherwise
            // give the same key. Signed out gives an empty key.
            return n.state() ? n.state()->accountId + u'|' + n.state()->locationId : QString();
        }));
        // The callbacks run long after this function returns, so they hold the container and not
        // ref. The container must outlive them.
        ProviderContainer* container = &ref.container();
        notifier.start(FavoriteGroupsDeps{
            .settings = ref.read(settingsRepositoryProvider),
            .gateway = [container] { return container->read(maintenanceGatewayProvider); },
            .identity = [container]() -> std::optional<PosIdentity> {
                const auto& session = container->read(sessionProvider).state();
                if (!session) return std::nullopt;
                return session->identity();
            },
            .userName = [container] {
                const auto& session = container->read(sessionProvider).state();
                return session ? session->username : QString();
            }});
    });

}  // namespace vyk
