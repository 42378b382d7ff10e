/*
 * Looks up one id in a supplied category list by linear search, turning a standard or other
 * exception into a log entry and an empty result.
 */
#include "data/repositories/customer_category_name.h"

#include <exception>

#include "domain/log.h"

namespace vyk {

QString customerCategoryNameFor(const std::function<std::vector<CustomerCategory>()>& categories,
                                const QString& categoryId) {
    if (categoryId.isEmpty()) return QString();
    try {
        // The supplier is called inside the try, so its own exceptions reach the handlers too.
        for (const CustomerCategory& category : categories()) {
            if (category.categoryId == categoryId) return category.categoryName;
        }
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("print"), QStringLiteral("customer category lookup failed"),
                  QString::fromUtf8(error.what()));
    } catch (...) {
        log::warn(QStringLiteral("print"), QStringLiteral("customer category lookup failed"));
    }
    return QString();
}

}  // namespace vyk
