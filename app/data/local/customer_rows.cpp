/*
 * Converts customer and category rows to JSON, and customers back, through the generic row helpers
 * of sql_row_json.h.
 */
#include "data/local/customer_rows.h"

#include "data/local/sql_row_json.h"

namespace vyk::db {

Json Customer::toJson() const {
    return rowToJson(*this);
}

Customer Customer::fromJson(const Json& json) {
    return rowFromJson<Customer>(json);
}

Json CustomerCategory::toJson() const {
    return rowToJson(*this);
}

}  // namespace vyk::db
