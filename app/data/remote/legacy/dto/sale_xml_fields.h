#pragma once

// Reading rules shared by the legacy order and invoice documents.
#include <optional>

#include <QString>

namespace vyk {

class QjXmlMap;
class QjXmlNode;
struct SaleDocument;
struct SaleLine;

namespace sale_xml {

/// Header fields read alike by both documents (identity, customer, the
/// common amounts, status codes, table and note).
void readCommonHeader(const QjXmlNode& element, SaleDocument& document);
/// Line fields read alike by both documents (all but the line id and the
/// document-specific amounts).
void readCommonLine(const QjXmlNode& element, SaleLine& line);
/// Line elements written alike by both documents, BaseQuantity to UpdUser.
void addLineCore(QjXmlMap& map, const SaleLine& line);
/// The amounts that end a line, with InvoiceReductionPercent for orders only.
void addLineAmounts(QjXmlMap& map, const SaleLine& line, bool withInvoiceReduction);
/// Header elements written alike by both documents, ProfitAmount to UpdUser.
void addPaymentsAndParty(QjXmlMap& map, const SaleDocument& document);
/// The note as written: absent when empty.
std::optional<QString> noteOf(const SaleDocument& document);

}  // namespace sale_xml
}  // namespace vyk
