/*
 * Builds the table layout state on top of a provider container. Its services are callbacks that
 * read the container each time they are called, so they follow a change of session, while three
 * listeners push areas, tables and occupied tables into the state. The callbacks keep a plain
 * pointer to the container, which must therefore outlive them.
 */
#include "application/container/provider_container.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/table_layout/table_layout_state.h"
#include "core/session.h"

namespace vyk {

std::unique_ptr<TableLayoutState> TableLayoutState::fromContainer(ProviderContainer& container) {
    ProviderContainer* c = &container;
    TableLayoutServices services{
        .identity = [c]() -> std::optional<PosIdentity> {
            const auto& session = c->read(sessionProvider).state();
            // Without a session there is no identity; the user name callback below returns an
            // empty string in that case.
            return session ? std::optional(session->identity()) : std::nullopt;
        },
        .userName =
            [c] {
                const auto& session = c->read(sessionProvider).state();
                return session ? session->username : QString();
            },
        .gateway = [c] { return c->read(maintenanceGatewayProvider); },
        .repository = [c] { return c->read(restaurantRepositoryProvider); },
    };
    auto state = std::make_unique<TableLayoutState>(std::move(services));
    // The listeners can hold this raw pointer because handing the unique_ptr to the caller does
    // not move the object.
    TableLayoutState* self = state.get();
    // A loading or failed list keeps the last one shown.
    self->_watches.push_back(container.listen(
        areasProvider,
        [self](const AsyncState<std::vector<Area>>& areas) {
            if (areas.value) self->setAreas(*areas.value);
        },
        true));
    self->_watches.push_back(container.listen(
        tablesProvider,
        [self](const AsyncState<std::vector<DiningTable>>& tables) {
            if (tables.value) self->setTables(*tables.value);
        },
        true));
    self->_watches.push_back(container.listen(
        occupiedTablesProvider,
        [self](const AsyncState<std::set<QString>>& occupied) {
            // An empty set still counts as a value and is passed on.
            if (occupied.value) self->setOccupied(*occupied.value);
        },
        true));
    return state;
}

}  // namespace vyk
