#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "domain/catalog/customer_category.h"

namespace vyk {

/// The name of a customer category, for receipts: "" for an empty id (the
/// list is not read then) or an id not in the list. `categories` gives the
/// category list of the signed-in store (waiting for it when it is still
/// loading); when it fails, the warning "customer category lookup failed" is
/// logged under "print" and the name is "". Never throws.
QString customerCategoryNameFor(const std::function<std::vector<CustomerCategory>()>& categories,
                                const QString& categoryId);

}  // namespace vyk
