#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "application/container/async_cell.h"
#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "application/container/stream_cell.h"
#include "domain/gateway/sync_progress.h"

namespace vyk {

class OrderCalculator;
class PromotionEngine;
class OrderRepository;
struct LoyaltyProgram;
struct Product;
struct ProductCategory;
struct Customer;
struct CustomerCategory;
struct WorkSession;

/// Holds the progress of the master-data download; the download replaces it.
class SyncProgressNotifier : public QObject {
    Q_OBJECT
public:
    const SyncProgress& state() const { return _state; }
    void setState(const SyncProgress& progress) {
        _state = progress;
        emit changed();
    }

signals:
    void changed();

private:
    SyncProgress _state;
};

/// Created once with no programs; the master-data download fills it.
extern const Cell<std::shared_ptr<PromotionEngine>> promotionEngineProvider;
extern const NotifierCell<SyncProgressNotifier> syncProgressProvider;
/// None when signed out or without an account id; else the server's program.
extern const AsyncCell<std::optional<LoyaltyProgram>> loyaltyProgramProvider;
/// The calculator of the session: its id prefix, the loyalty program and the
/// store's VAT settings once they have loaded.
extern const Cell<std::shared_ptr<const OrderCalculator>> orderCalculatorProvider;
/// The stored documents of the session's account.
extern const Cell<std::shared_ptr<OrderRepository>> orderRepositoryProvider;

/// The open shift of the session's store ("" when signed out).
extern const StreamCell<std::optional<WorkSession>> currentWorkSessionProvider;

// The lists of the sale screens, computed once per session (or store) until
// invalidated.
extern const AsyncCell<std::vector<Product>> productListProvider;
extern const AsyncCell<std::vector<ProductCategory>> productCategoryListProvider;
extern const AsyncCell<std::vector<Customer>> customerListProvider;
extern const AsyncCell<std::vector<CustomerCategory>> customerCategoryListProvider;

}  // namespace vyk
