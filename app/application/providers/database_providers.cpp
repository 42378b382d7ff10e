/*
 * Defines one cell that creates the database and a set of repository cells on top of it. Each
 * repository is built together with its own share of the database, so a caller holding only a
 * repository pointer still keeps the database open beneath it.
 */
#include "application/providers/database_providers.h"

#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"
#include "data/repositories/local_product_category_repository.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_product_unit_repository.h"
#include "data/repositories/local_promotion_repository.h"
#include "data/repositories/local_settings_repository.h"
#include "data/repositories/local_work_session_repository.h"

namespace vyk {
namespace {

/// A repository over the watched database; it keeps the database alive.
template <typename Interface, typename Local>
std::shared_ptr<Interface> overDatabase(const Ref& ref) {
    struct Holder {
        // The parameter has been moved from by the time the repository is built, so this-> picks
        // the member. The database must stay declared first: it is then built before the
        // repository and destroyed after it.
        explicit Holder(std::shared_ptr<db::PosDatabase> database)
            : database(std::move(database)), repository(*this->database) {}
        std::shared_ptr<db::PosDatabase> database;
        Local repository;
    };
    auto holder = std::make_shared<Holder>(ref.watch(databaseProvider));
    // The pointer aims at the repository but shares ownership of the whole holder, so the last
    // copy frees both.
    return std::shared_ptr<Interface>(holder, &holder->repository);
}

}  // namespace

const Cell<std::shared_ptr<db::PosDatabase>> databaseProvider("databaseProvider", [](const Ref&) {
    return std::make_shared<db::PosDatabase>();
});

// The stringised name keeps each cell's label equal to its variable.
#define VYK_REPOSITORY(name, Interface, Local)         \
    const Cell<std::shared_ptr<Interface>> name(#name, \
                                                [](const Ref& ref) { return overDatabase<Interface, Local>(ref); })

VYK_REPOSITORY(settingsRepositoryProvider, SettingsRepository, LocalSettingsRepository);
VYK_REPOSITORY(productRepositoryProvider, ProductRepository, LocalProductRepository);
VYK_REPOSITORY(productUnitRepositoryProvider, ProductUnitRepository, LocalProductUnitRepository);
VYK_REPOSITORY(productCategoryRepositoryProvider, ProductCategoryRepository, LocalProductCategoryRepository);
VYK_REPOSITORY(customerRepositoryProvider, CustomerRepository, LocalCustomerRepository);
VYK_REPOSITORY(promotionRepositoryProvider, PromotionRepository, LocalPromotionRepository);
VYK_REPOSITORY(workSessionRepositoryProvider, WorkSessionRepository, LocalWorkSessionRepository);

#undef VYK_REPOSITORY

}  // namespace vyk
