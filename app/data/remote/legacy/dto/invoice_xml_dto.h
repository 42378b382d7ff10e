#pragma once

#include <functional>

#include <QString>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class QjXmlMap;
class QjXmlNode;

/// The invoice document of the legacy service (root Invoice), both ways. Each
/// line repeats the invoice's identity, dates and users. Pure: no I/O, no state.
class InvoiceXmlDto {
public:
    using Clock = std::function<DateTime()>;

    /// The XML the legacy invoice gateway uploads. Without `updDttm` one stamp
    /// is read from the clock for the header and every line alike.
    static QString toXml(const SaleDocument& invoice, const Clock& clock = {});
    /// An invoice element of a reply, read case-insensitively. Lines are the
    /// elements under InvoiceDetails whose name contains "detail", or, without
    /// InvoiceDetails, the InvoiceDetail elements directly under the invoice.
    static SaleDocument fromXml(const QjXmlNode& element);

    static QjXmlMap _detailFields(const SaleDocument& invoice, const SaleLine& line, const DateTime& stamp);
    static SaleLine _detailFromXml(const QjXmlNode& element);
};

}  // namespace vyk
