#pragma once

#include "domain/json_fwd.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// Reads the current API's invoice and order rows (snake_case keys) into sale
/// documents. Never fails on a JSON type: a missing text reads as "", a
/// missing decimal as 0, a missing status as its default. The server's id
/// becomes both `id` and `remoteId`.
class SaleDocumentV3Dto {
public:
    /// An invoice row with its lines and the card of its prepaid payment.
    static SaleDocument invoiceOf(const Json& row);
    /// An order row, header only.
    static SaleDocument orderOf(const Json& row);
    /// One element of an invoice row's "details".
    static SaleLine lineOf(const Json& row);
    /// A line row's custom-field values: archived entries and entries without
    /// a field id or a value are left out; a repeated field keeps its first
    /// place and its last value.
    static OrderedTextMap lineCustomFieldsOf(const Json& row);
};

}  // namespace vyk
