#pragma once

#include <cstdint>

#include <QString>

#include "data/local/promotion_rows.h"

namespace vyk::db {

class PosDatabase;

/// The writes of the database on single promotions.
class PromotionStore {
public:
    explicit PromotionStore(PosDatabase& database) : _database(database) {}

    /// Inserts the change set, or sets its present columns on the stored row
    /// with the same promotion id, in place.
    std::int64_t upsertPromotion(const PromotionProgramsCompanion& companion);
    /// Deletes the promotion with exactly this id; gives the rows removed.
    std::int64_t deletePromotion(const QString& promotionId);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
