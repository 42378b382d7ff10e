/*
 * Describes a promotion twice: as a complete stored row and as a change set whose columns may each
 * be absent. PromotionStore::upsertPromotion takes the change set, matches on the promotion id and
 * sets just the columns present. Both structs list their columns through fields() in one shared
 * order, which has to change together with the table's schema.
 */
#pragma once

#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"

namespace vyk::db {

/// One row of promotion_programs; the three amounts are decimal text.
struct PromotionProgram {
    QString promotionId;
    std::optional<QString> promotionName;
    QString discountType;
    QString objectType;
    std::optional<QString> objectIds;
    std::optional<QString> detailIds;
    // The period is held as four separate texts, dates apart from times. Nothing in this struct
    // parses them or checks that the begin comes before the end.
    QString beginDate;
    QString endDate;
    QString beginTime;
    QString endTime;
    QString buyMinimumAmount;
    // Neither this nor discountPercent can be null, so a missing discount can't be recognised by a
    // null in either of them.
    QString discountAmount;
    QString discountPercent;

    static const TableSchema& schema() { return PromotionProgramsTable::tableSchema(); }
    // Thirteen entries in declaration order, without names; the dates, times and amounts are all
    // QString, so a swapped pair would not be caught by the compiler.
    static constexpr auto fields() {
        return std::tuple{
            &PromotionProgram::promotionId,    &PromotionProgram::promotionName,    &PromotionProgram::discountType,
            &PromotionProgram::objectType,     &PromotionProgram::objectIds,        &PromotionProgram::detailIds,
            &PromotionProgram::beginDate,      &PromotionProgram::endDate,          &PromotionProgram::beginTime,
            &PromotionProgram::endTime,        &PromotionProgram::buyMinimumAmount, &PromotionProgram::discountAmount,
            &PromotionProgram::discountPercent};
    }
    bool operator==(const PromotionProgram& other) const { return rowEquals(*this, other); }
};

/// What a write to promotion_programs sets.
struct PromotionProgramsCompanion {
    // Identifies the row to update, so set it even when only one other column changes. There is no
    // insert() helper here to demand it.
    Value<QString> promotionId = {};
    // Present with std::nullopt clears the name; absent keeps the stored one.
    Value<std::optional<QString>> promotionName = {};
    Value<QString> discountType = {};
    Value<QString> objectType = {};
    Value<std::optional<QString>> objectIds = {};
    Value<std::optional<QString>> detailIds = {};
    Value<QString> beginDate = {};
    Value<QString> endDate = {};
    Value<QString> beginTime = {};
    Value<QString> endTime = {};
    Value<QString> buyMinimumAmount = {};
    Value<QString> discountAmount = {};
    Value<QString> discountPercent = {};
    // Not part of fields(), which lists the thirteen table columns only.
    Value<std::int64_t> rowid = {};

    static const TableSchema& schema() { return PromotionProgramsTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&PromotionProgramsCompanion::promotionId,      &PromotionProgramsCompanion::promotionName,
                          &PromotionProgramsCompanion::discountType,     &PromotionProgramsCompanion::objectType,
                          &PromotionProgramsCompanion::objectIds,        &PromotionProgramsCompanion::detailIds,
                          &PromotionProgramsCompanion::beginDate,        &PromotionProgramsCompanion::endDate,
                          &PromotionProgramsCompanion::beginTime,        &PromotionProgramsCompanion::endTime,
                          &PromotionProgramsCompanion::buyMinimumAmount, &PromotionProgramsCompanion::discountAmount,
                          &PromotionProgramsCompanion::discountPercent};
    }
    bool operator==(const PromotionProgramsCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
