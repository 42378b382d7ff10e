#pragma once

#include <cstdint>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"

namespace vyk::db {

/// One document-code counter: the last number handed out for a location and
/// code head. Written whole; the table has no change-set class.
struct TransactionCode {
    QString prefix;
    QString locationId;
    std::int64_t maxCode = 0;

    static const TableSchema& schema() { return TransactionCodesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&TransactionCode::prefix, &TransactionCode::locationId, &TransactionCode::maxCode};
    }
    bool operator==(const TransactionCode& other) const { return rowEquals(*this, other); }
};

}  // namespace vyk::db
