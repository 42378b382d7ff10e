// Every repository interface is a self-contained header declaring an abstract class.
#include "domain/repository/customer_repository.h"
#include "domain/repository/order_repository.h"
#include "domain/repository/product_category_repository.h"
#include "domain/repository/product_repository.h"
#include "domain/repository/product_unit_repository.h"
#include "domain/repository/promotion_repository.h"
#include "domain/repository/restaurant_repository.h"
#include "domain/repository/settings_repository.h"
#include "domain/repository/work_session_repository.h"

#include <gtest/gtest.h>

#include <map>
#include <type_traits>

#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

// Evaluated at compile time: an interface that lost its last pure virtual method would break the
// build here, before a test could run.
static_assert(std::is_abstract_v<vyk::CustomerRepository> && std::is_abstract_v<vyk::OrderRepository> &&
              std::is_abstract_v<vyk::ProductCategoryRepository> && std::is_abstract_v<vyk::ProductRepository> &&
              std::is_abstract_v<vyk::ProductUnitRepository> && std::is_abstract_v<vyk::PromotionRepository> &&
              std::is_abstract_v<vyk::RestaurantRepository> && std::is_abstract_v<vyk::SettingsRepository> &&
              std::is_abstract_v<vyk::WorkSessionRepository>);

/// Promotions in memory; its watch stream tells listeners after every write.
class MemoryPromotions : public vyk::PromotionRepository {
public:
    // Subscribing registers the listener, calls it at once with the current rows and returns a
    // Subscription whose callback unregisters it. Both lambdas hold this, so the repository must
    // outlive its subscriptions.
    vyk::Observable<std::vector<vyk::PromotionProgram>> watchAll() override {
        return vyk::Observable<std::vector<vyk::PromotionProgram>>([this](auto listener) {
            // Ids only rise, so cancelling an old subscription cannot remove a listener registered
            // later.
            const int id = _nextListener++;
            _listeners.emplace(id, listener);
            listener(all());
            return vyk::Subscription([this, id] { _listeners.erase(id); });
        });
    }
    void upsert(const vyk::PromotionProgram& promotion) override {
        // A second write with the same promotionId replaces the row instead of adding one.
        _rows[promotion.promotionId] = promotion;
        changed();
    }
    void remove(const QString& promotionId) override {
        // Erasing an unknown id does nothing, yet the listeners are still told.
        _rows.erase(promotionId);
        changed();
    }

private:
    // Builds a fresh copy in promotionId order, which is the map's order and not that of the
    // writes.
    std::vector<vyk::PromotionProgram> all() const {
        std::vector<vyk::PromotionProgram> result;
        for (const auto& [id, row] : _rows) result.push_back(row);
        return result;
    }
    void changed() {
        for (const auto& [id, listener] : _listeners) listener(all());
    }
    std::map<QString, vyk::PromotionProgram> _rows;
    std::map<int, std::function<void(const std::vector<vyk::PromotionProgram>&)>> _listeners;
    int _nextListener = 0;
};

TEST(RepositoryInterfaces, WatchGivesTheCurrentValueAtOnceAndAfterChanges) {
    MemoryPromotions memory;
    vyk::PromotionRepository& repository = memory;
    std::vector<std::size_t> sizes;
    {
        // The subscription lives until the end of this block, and its destruction cancels it. The
        // first size is recorded while subscribe is still running.
        const vyk::Subscription subscription =
            repository.watchAll().subscribe([&](const auto& promotions) { sizes.push_back(promotions.size()); });
        repository.upsert(vyk::PromotionProgram{.promotionId = u"P1"_s});
        repository.remove(u"P1"_s);
    }
    repository.upsert(vyk::PromotionProgram{.promotionId = u"P2"_s});  // after cancelling: not told
    // 0 comes from subscribing, 1 from writing P1 and 0 from removing it. Writing P2 adds no
    // fourth entry.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 0}));

    // MemoryPromotions does not override newLocalId, so this runs the interface's own
    // implementation. Just the prefix and a minimum length are checked.
    const QString id = repository.newLocalId(u"123"_s);  // genNextId by default
    EXPECT_TRUE(id.startsWith(u"123"_s));
    EXPECT_GT(id.size(), 5);
}

}  // namespace
