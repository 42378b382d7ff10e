/*
 * Wires the data behind the sale screens into cells that depend on the session. The loyalty
 * program, the store's parameters and the promotion engine meet in the order calculator, while the
 * lists and the current shift come straight from repositories. Cells watch what they use, so a new
 * session or repository recomputes them. The list cells and the loyalty cell do their watching
 * before any early return, which keeps those dependencies registered even when the signed-out
 * result is empty.
 */
#include "application/providers/sale_providers.h"

#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/repositories/local_product_repository.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/customer_category.h"
#include "domain/catalog/product.h"
#include "domain/category/product_category.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/ids.h"
#include "domain/promotion/loyalty_program.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_category_repository.h"
#include "domain/repository/work_session_repository.h"
#include "domain/sale/order_calculator.h"
#include "domain/shift/work_session.h"

namespace vyk {

// Watches nothing, so a session change leaves the engine and whatever has been loaded into it in
// place; each rebuilt calculator shares this same object.
const Cell<std::shared_ptr<PromotionEngine>> promotionEngineProvider("promotionEngineProvider", [](const Ref&) {
    return std::make_shared<PromotionEngine>();
});

const NotifierCell<SyncProgressNotifier> syncProgressProvider("syncProgressProvider");

const AsyncCell<std::optional<LoyaltyProgram>> loyaltyProgramProvider(
    "loyaltyProgramProvider", [](Ref ref) -> QCoro::Task<std::optional<LoyaltyProgram>> {
        // Copied by value, so the coroutine keeps one consistent session across the co_await
        // below, even if a sign-out happens meanwhile.
        const auto session = ref.watch(sessionProvider).state();
        auto gateway = ref.watch(masterDataGatewayProvider);
        if (!session || session->accountId.isEmpty()) co_return std::nullopt;
        co_return co_await gateway->getLoyaltyProgram(session->identity());
    });

const Cell<std::shared_ptr<const OrderCalculator>> orderCalculatorProvider(
    "orderCalculatorProvider", [](const Ref& ref) {
        const auto& session = ref.watch(sessionProvider).state();
        const QString prefix = session ? session->accountNo : QString();
        const auto params = loadedSystemParams(ref.watch(systemParamsProvider));
        auto engine = ref.watch(promotionEngineProvider);
        std::optional<LoyaltyProgram> loyalty;
        try {
            const auto& state = ref.watch(loyaltyProgramProvider);
            // Two optionals are nested here: the outer one is empty until a result has arrived,
            // the inner one when there is no program. Both cases leave the calculator without
            // loyalty, and the watch rebuilds it once the result comes in.
            if (state.value) loyalty = *state.value;
        } catch (...) {
            // No master-data back end yet: the calculator goes without a program.
        }
        // The id generator captures the prefix by value, so a calculator still in use after a
        // session change goes on issuing ids with the prefix it was built with. Until the
        // parameters load, the VAT flag is nullopt rather than false, which keeps "not known yet"
        // distinct from "switched off", and the percent is a default Decimal.
        return std::shared_ptr<const OrderCalculator>(std::make_shared<OrderCalculator>(
            engine, [prefix] { return genNextId(prefix); }, loyalty,
            params ? std::optional<bool>(params->sellVat) : std::nullopt,
            params ? params->defaultVatPercent() : Decimal()));
    });

const Cell<std::shared_ptr<OrderRepository>> orderRepositoryProvider("orderRepositoryProvider", [](const Ref& ref) {
    auto database = ref.watch(databaseProvider);
    // Selecting only the account id means a session change that keeps the same account does not
    // replace the repository.
    const QString accountId = ref.watch(
        sessionProvider.select([](const SessionNotifier& n) { return n.state() ? n.state()->accountId : QString(); }));
    // The repository takes the database by reference, so the two are kept together. Member order
    // matters: the database is initialised first and destroyed last, after the repository that
    // uses it.
    struct Holder {
        // The parameter has been moved from by the time the repository is built, so this->database
        // is needed; the bare name would dereference an empty pointer.
        Holder(std::shared_ptr<db::PosDatabase> database, const QString& accountId)
            : database(std::move(database)), repository(*this->database, accountId) {}
        std::shared_ptr<db::PosDatabase> database;
        LocalOrderRepository repository;
    };
    auto holder = std::make_shared<Holder>(database, accountId);
    // The aliasing constructor returns a pointer to the repository that shares ownership of the
    // whole Holder, so the database lives as long as any caller keeps the repository.
    return std::shared_ptr<OrderRepository>(holder, &holder->repository);
});

const StreamCell<std::optional<WorkSession>> currentWorkSessionProvider(
    "currentWorkSessionProvider", [](const Ref& ref) {
        const auto& session = ref.watch(sessionProvider).state();
        auto repository = ref.watch(workSessionRepositoryProvider);
        // The stream holds the repository for as long as it is watched.
        return repository->watchCurrent(session ? session->locationId : QString())
            .map([repository](const std::optional<WorkSession>& shift) { return shift; });
    });

const AsyncCell<std::vector<Product>> productListProvider(
    "productListProvider", [](Ref ref) -> QCoro::Task<std::vector<Product>> {
        // Nothing in this body awaits, so the session reference is not held across a suspension;
        // adding a co_await would call for a copy, as in the loyalty cell.
        const auto& session = ref.watch(sessionProvider).state();
        auto repository = ref.watch(productRepositoryProvider);
        if (!session || session->locationId.isEmpty()) co_return std::vector<Product>{};
        // The local repository has its own query for the sale list; any other implementation goes
        // through the generic path, which derives the list from its active products.
        if (auto* local = dynamic_cast<LocalProductRepository*>(repository.get())) {
            co_return local->saleList(session->locationId);
        }
        co_return LocalProductRepository::saleListOf(repository->activeProducts(session->locationId));
    });

const AsyncCell<std::vector<ProductCategory>> productCategoryListProvider(
    "productCategoryListProvider", [](Ref ref) -> QCoro::Task<std::vector<ProductCategory>> {
        const auto& session = ref.watch(sessionProvider).state();
        auto repository = ref.watch(productCategoryRepositoryProvider);
        if (!session || session->locationId.isEmpty()) co_return std::vector<ProductCategory>{};
        co_return repository->categories(session->locationId);
    });

const AsyncCell<std::vector<Customer>> customerListProvider(
    "customerListProvider", [](Ref ref) -> QCoro::Task<std::vector<Customer>> {
        // The selected value is dropped on purpose: activeCustomers() takes no account, so this
        // watch is what makes the list recompute when the account changes.
        ref.watch(sessionProvider.select(
            [](const SessionNotifier& n) { return n.state() ? n.state()->accountId : QString(); }));
        auto repository = ref.watch(customerRepositoryProvider);
        co_return repository->activeCustomers();
    });

const AsyncCell<std::vector<CustomerCategory>> customerCategoryListProvider(
    "customerCategoryListProvider", [](Ref ref) -> QCoro::Task<std::vector<CustomerCategory>> {
        const auto& session = ref.watch(sessionProvider).state();
        auto repository = ref.watch(customerRepositoryProvider);
        // Unlike the product lists, this one still asks the repository when signed out, with an
        // empty location id.
        co_return repository->categories(session ? session->locationId : QString());
    });

}  // namespace vyk
