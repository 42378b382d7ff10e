#pragma once

#include <vector>

#include <QString>

#include "domain/ids.h"
#include "domain/observable.h"
#include "domain/promotion/promotion_program.h"

namespace vyk {

class PromotionRepository {
public:
    virtual ~PromotionRepository() = default;

    /// Every promotion now and after every committed change.
    virtual Observable<std::vector<PromotionProgram>> watchAll() = 0;
    virtual void upsert(const PromotionProgram& promotion) = 0;
    virtual void remove(const QString& promotionId) = 0;
    /// A new id for a promotion created on the device (prefix: the account
    /// number, "" when none).
    virtual QString newLocalId(const QString& prefix) { return genNextId(prefix); }
};

}  // namespace vyk
