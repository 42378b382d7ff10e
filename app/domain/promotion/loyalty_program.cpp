#include "domain/promotion/loyalty_program.h"

namespace vyk {

bool LoyaltyProgram::isActive() const {
    return dispStatus == QLatin1String("1");
}

bool LoyaltyProgram::appliesToCategory(const QString& categoryId) const {
    if (customerCategoryIds.isEmpty()) return true;
    const QString id = categoryId.trimmed();
    if (id.isEmpty()) return false;
    return customerCategoryIds.contains(id);
}

}  // namespace vyk
