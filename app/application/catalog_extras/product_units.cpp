/*
 * Supplies product units, staff users and unit barcode matches, preferring to give an empty or
 * stored result over raising an error. Units are asked of the server under a time limit; a
 * non-empty answer replaces the stored units, and any other outcome falls back to them. Barcode
 * lookup goes the other way round: the local repository first, then at most one pull from the
 * server followed by a second local search. Both paths meet in the product unit repository, while
 * staff users are not stored here at all.
 */
#include "application/catalog_extras/product_units.h"

#include <algorithm>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/session_providers.h"
#include "data/sync/master_data_sync.h"
#include "domain/exception_text.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/log.h"
#include "domain/repository/product_unit_repository.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

// A failed read is logged and looks the same to the caller as a product with no stored units.
std::vector<ProductUnitProduct> storedUnits(ProductUnitRepository& repository, const QString& productId) {
    try {
        return repository.unitsOf(productId);
    } catch (...) {
        log::warn(QStringLiteral("db"), QStringLiteral("product units cache read failed"),
                  exceptionText(std::current_exception()));
    }
    return {};
}

/// Keeps the gateway alive for as long as the request runs, also past the wait.
QCoro::Task<std::vector<ProductUnitProduct>> fetchUnits(std::shared_ptr<CatalogExtrasGateway> gateway,
                                                        PosIdentity identity, QString productId) {
    co_return co_await gateway->getProductUnits(std::move(identity), std::move(productId));
}

QCoro::Task<std::vector<ProductUnitProduct>> loadUnits(Ref ref, QString productId) {
    // Watched rather than read, so signing in or out, or any other session change, loads the units
    // again.
    const auto session = ref.watch(sessionProvider).state();
    auto gateway = optionalGateway(ref, catalogExtrasGatewayProvider);
    if (!session || productId.isEmpty()) co_return std::vector<ProductUnitProduct>{};
    auto repository = ref.read(productUnitRepositoryProvider);

    std::optional<std::vector<ProductUnitProduct>> answer;
    try {
        // Thrown into the catch below so that a missing gateway is logged and ends at the stored
        // units, just like a failed request.
        if (!gateway) throw NoGatewayError("catalogExtrasGatewayProvider");
        const std::chrono::milliseconds limit = ref.read(productUnitsWaitProvider);
        auto request = fetchUnits(gateway, session->identity(), productId);
        // Stays empty when the limit passes first. The request owns its gateway and arguments, so
        // giving up on the wait leaves it nothing dangling.
        answer = co_await waitAtMost(limit, std::move(request));
        if (!answer) {
            // The limit is logged in seconds: 6000 ms reads as 6 s, 250 ms as 0.25 s.
            log::warn(QStringLiteral("http"), QStringLiteral("product units load failed"),
                      QStringLiteral("no answer within %1 s").arg(double(limit.count()) / 1000.0));
        }
    } catch (...) {
        log::warn(QStringLiteral("http"), QStringLiteral("product units load failed"),
                  exceptionText(std::current_exception()));
    }
    // An empty answer is not stored: the stored units stay and are shown.
    if (answer && !answer->empty()) {
        // Has its own catch so that a failed write costs only the offline copy; the server's units
        // are still returned.
        try {
            repository->replaceUnits(productId, *answer);
        } catch (...) {
            log::warn(QStringLiteral("db"), QStringLiteral("product units cache write failed"),
                      exceptionText(std::current_exception()));
        }
        co_return *answer;
    }
    // Reached after a timeout, a failure or an empty server list.
    co_return storedUnits(*repository, productId);
}

QCoro::Task<std::vector<StaffUser>> loadStaff(Ref ref) {
    // Only the scope is watched; the session itself is read, so a session change that leaves the
    // scope alone does not fetch the staff again.
    ref.watch(sessionScopeProvider);
    const auto session = ref.read(sessionProvider).state();
    if (!session || session->accountId.isEmpty()) co_return std::vector<StaffUser>{};
    try {
        auto gateway = ref.read(catalogExtrasGatewayProvider);
        // Awaited inside the try: returning the task unawaited would let its failure escape the
        // catch.
        co_return co_await gateway->getUsers(session->accountId);
    } catch (...) {
        log::warn(QStringLiteral("http"), QStringLiteral("staff users load failed"),
                  exceptionText(std::current_exception()));
    }
    co_return std::vector<StaffUser>{};
}

// Meant for a trimmed code, where only inner whitespace is left: "AB 12" matches, while " AB12 "
// has already become "AB12" and does not.
bool hasSpace(const QString& code) {
    return std::any_of(code.begin(), code.end(), [](QChar c) { return c.isSpace(); });
}

}  // namespace

const Family<QString, AsyncCell<std::vector<ProductUnitProduct>>> productUnitsProvider(
    "productUnitsProvider", [](std::string name, const QString& productId) {
        // Each product id has its own cell, and the id is captured by value because the loader
        // runs again long after this call.
        return std::make_unique<AsyncCell<std::vector<ProductUnitProduct>>>(
            std::move(name), [productId](Ref ref) { return loadUnits(std::move(ref), productId); });
    });

const Cell<std::chrono::milliseconds> productUnitsWaitProvider("productUnitsWaitProvider",
                                                               [](const Ref&) { return 6000ms; });

const AsyncCell<std::vector<StaffUser>> staffUsersProvider("staffUsersProvider",
                                                           [](Ref ref) { return loadStaff(std::move(ref)); });

std::vector<StaffUser> currentStaffUsers(const AsyncState<std::vector<StaffUser>>& state) {
    // A reloading state can still hold the previous value, perhaps another account's staff, so a
    // value alone is not enough.
    if (state.isLoading || state.hasError() || !state.value) return {};
    return *state.value;
}

QCoro::Task<std::optional<UnitBarcodeHit>> resolveUnitBarcode(std::shared_ptr<ProductUnitRepository> repository,
                                                              QString text, QString locationId, UnitBarcodePull pull) {
    const QString code = text.trimmed();
    if (code.isEmpty() || locationId.isEmpty() || !repository) co_return std::nullopt;
    try {
        auto found = repository->findByBarcode(locationId, code);
        // Returns the hit, or none when no pull was given or the code has inner whitespace; the
        // server is asked only past this line.
        if (found || !pull || hasSpace(code)) co_return found;
        const bool pulled = co_await pull(code);
        if (!pulled) co_return std::nullopt;
        // The pull reports just success, so the hit itself has to come from the repository it
        // filled.
        co_return repository->findByBarcode(locationId, code);
    } catch (...) {
        log::warn(QStringLiteral("db"), QStringLiteral("unit barcode lookup failed"),
                  exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<UnitBarcodeHit>> lookupUnitBarcode(ProviderContainer& container, QString text, bool online) {
    const auto& session = container.read(sessionProvider).state();
    // Copied before anything suspends. Signed out it is empty, which makes resolveUnitBarcode give
    // none without searching.
    const QString locationId = session ? session->locationId : QString();
    auto repository = container.read(productUnitRepositoryProvider);
    UnitBarcodePull pull;
    if (online) {
        if (auto sync = container.read(masterDataSyncProvider)) {
            // The closure holds its own copy of sync, since the local one ends with this block.
            // Offline or without a sync, pull stays empty and the search is local only.
            pull = [sync](QString code) { return sync->pullProductByUnitBarcode(std::move(code)); };
        }
    }
    auto search = resolveUnitBarcode(std::move(repository), std::move(text), locationId, std::move(pull));
    co_return co_await search;
}

}  // namespace vyk
