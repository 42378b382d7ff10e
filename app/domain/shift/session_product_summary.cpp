/*
 * Adds up invoice lines in one pass, with a hash from product and unit to the row's index, so rows
 * keep their order while lookups stay quick.
 */
#include "domain/shift/session_product_summary.h"

#include <QHash>

#include "domain/sale/sale_document.h"

namespace vyk {

std::vector<SessionProductLine> sessionProductSummary(const std::vector<SaleDocument>& invoices) {
    std::vector<SessionProductLine> rows;
    QHash<QString, std::size_t> rowOfKey;
    for (const auto& invoice : invoices) {
        for (const auto& line : invoice.details) {
            if (line.dispStatus == QLatin1String("4")) continue;
            // The separator keeps pairs apart: without it "1" with "12" and "11" with "2" would
            // both give "112".
            const QString key = line.productId + QChar(u'\0') + line.productUnitId;
            const auto it = rowOfKey.constFind(key);
            if (it == rowOfKey.cend()) {
                rowOfKey.insert(key, rows.size());
                rows.push_back({line.productName, line.quantity});
            } else {
                rows[*it].quantity += line.quantity;
            }
        }
    }
    return rows;
}

}  // namespace vyk
