#pragma once

#include <memory>

#include "application/container/cell.h"

namespace vyk {
namespace db {
class PosDatabase;
}
class SettingsRepository;
class ProductRepository;
class ProductUnitRepository;
class ProductCategoryRepository;
class CustomerRepository;
class PromotionRepository;
class WorkSessionRepository;

/// The one database of the process, never rebuilt (tests override it with a
/// temporary file).
extern const Cell<std::shared_ptr<db::PosDatabase>> databaseProvider;

// Repositories over the database, held as long as its value.
extern const Cell<std::shared_ptr<SettingsRepository>> settingsRepositoryProvider;
extern const Cell<std::shared_ptr<ProductRepository>> productRepositoryProvider;
extern const Cell<std::shared_ptr<ProductUnitRepository>> productUnitRepositoryProvider;
extern const Cell<std::shared_ptr<ProductCategoryRepository>> productCategoryRepositoryProvider;
extern const Cell<std::shared_ptr<CustomerRepository>> customerRepositoryProvider;
extern const Cell<std::shared_ptr<PromotionRepository>> promotionRepositoryProvider;
extern const Cell<std::shared_ptr<WorkSessionRepository>> workSessionRepositoryProvider;

}  // namespace vyk
