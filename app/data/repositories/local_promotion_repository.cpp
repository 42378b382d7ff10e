/*
 * Gives the promotion programs as a watched list and passes writes on to PromotionStore. Rows hold
 * their amounts as text while domain records hold decimals, and the two mapping functions convert
 * in each direction. A watch runs its query and maps all rows again when the table changes, so a
 * write made here reaches its subscribers through the database.
 */
#include "data/repositories/local_promotion_repository.h"

#include "data/local/pos_database.h"
#include "data/local/promotion_rows.h"
#include "data/local/promotion_store.h"
#include "domain/ids.h"

namespace vyk {

namespace {

// After this an unreadable or empty amount can no longer be told from a stored zero.
Decimal decimalOrZero(const QString& text) {
    return Decimal::tryParse(text).value_or(Decimal());
}

}  // namespace

Observable<std::vector<PromotionProgram>> LocalPromotionRepository::watchAll() {
    // The query captures the database and not `this`, so a watch can outlive the repository but
    // must not outlive the database.
    db::PosDatabase& database = _database;
    // The table name tells the watch whose changes make the query run again.
    return database.watchQuery<std::vector<PromotionProgram>>({database.promotionPrograms().sqlName()}, [&database] {
        const auto& table = database.promotionPrograms();
        const auto rows =
            database.select<db::PromotionProgram>(table, {.orderBy = {table.column(u"promotion_id").asc()}});
        // The rows come sorted by id as text, so "10" stands before "9"; the loop keeps that
        // order.
        std::vector<PromotionProgram> programs;
        programs.reserve(rows.size());
        for (const db::PromotionProgram& row : rows) programs.push_back(fromRow(row));
        return programs;
    });
}

void LocalPromotionRepository::upsert(const PromotionProgram& program) {
    db::PromotionStore(_database).upsertPromotion(toCompanion(program));
}

void LocalPromotionRepository::remove(const QString& promotionId) {
    db::PromotionStore(_database).deletePromotion(promotionId);
}

QString LocalPromotionRepository::newLocalId(const QString& prefix) {
    return genNextId(prefix);
}

PromotionProgram LocalPromotionRepository::fromRow(const db::PromotionProgram& row) {
    return {
        .promotionId = row.promotionId,
        .promotionName = row.promotionName,
        .discountType = row.discountType,
        .objectType = row.objectType,
        .objectIds = row.objectIds,
        .detailIds = row.detailIds,
        .beginDate = row.beginDate,
        .endDate = row.endDate,
        .beginTime = row.beginTime,
        .endTime = row.endTime,
        .buyMinimumAmount = decimalOrZero(row.buyMinimumAmount),
        .discountAmount = decimalOrZero(row.discountAmount),
        .discountPercent = decimalOrZero(row.discountPercent),
    };
}

// Amounts leave as toString text, which fromRow parses again; dates, times and id lists pass
// through unchanged.
db::PromotionProgramsCompanion LocalPromotionRepository::toCompanion(const PromotionProgram& program) {
    return {
        .promotionId = program.promotionId,
        .promotionName = program.promotionName,
        .discountType = program.discountType,
        .objectType = program.objectType,
        .objectIds = program.objectIds,
        .detailIds = program.detailIds,
        .beginDate = program.beginDate,
        .endDate = program.endDate,
        .beginTime = program.beginTime,
        .endTime = program.endTime,
        .buyMinimumAmount = program.buyMinimumAmount.toString(),
        .discountAmount = program.discountAmount.toString(),
        .discountPercent = program.discountPercent.toString(),
    };
}

}  // namespace vyk
