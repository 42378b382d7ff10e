/*
 * Forwards single-promotion writes to the database object, which supplies both the table and the
 * statement.
 */
#include "data/local/promotion_store.h"

#include "data/local/pos_database.h"

namespace vyk::db {

std::int64_t PromotionStore::upsertPromotion(const PromotionProgramsCompanion& companion) {
    return _database.insertOrUpdate(_database.promotionPrograms(), companion);
}

std::int64_t PromotionStore::deletePromotion(const QString& promotionId) {
    // The same table object supplies the id column and receives the delete.
    const auto& table = _database.promotionPrograms();
    return _database.deleteWhere(table, table.column(u"promotion_id").equals(promotionId));
}

}  // namespace vyk::db
