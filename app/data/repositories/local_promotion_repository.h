#pragma once

#include <vector>

#include <QString>

#include "domain/observable.h"
#include "domain/promotion/promotion_program.h"
#include "domain/repository/promotion_repository.h"

namespace vyk {

namespace db {
class PosDatabase;
struct PromotionProgram;
struct PromotionProgramsCompanion;
}  // namespace db

/// The store's promotion programs (table promotion_programs, one location's
/// programs at a time).
class LocalPromotionRepository : public PromotionRepository {
public:
    explicit LocalPromotionRepository(db::PosDatabase& database) : _database(database) {}

    /// Every program by id (text order), now and after every change.
    Observable<std::vector<PromotionProgram>> watchAll() override;
    /// Writes every column of the program; an absent name or id list is
    /// written as NULL.
    void upsert(const PromotionProgram& program) override;
    /// Deletes the program; an unknown id deletes nothing.
    void remove(const QString& promotionId) override;
    /// genNextId of the prefix (the account number, "" when none).
    QString newLocalId(const QString& prefix) override;

    /// The record of a row; an amount that is not a decimal reads as 0.
    static PromotionProgram fromRow(const db::PromotionProgram& row);
    /// The change set of a record with every column present.
    static db::PromotionProgramsCompanion toCompanion(const PromotionProgram& program);

private:
    db::PosDatabase& _database;
};

}  // namespace vyk
