#pragma once

#include <functional>

#include <QString>

#include "domain/date_time.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class QjXmlMap;
class QjXmlNode;

/// The order document of the legacy service (root Order), both ways. Pure:
/// no I/O, no state.
class OrderXmlDto {
public:
    using Clock = std::function<DateTime()>;

    /// The XML the legacy order gateway posts. Without `updDttm` the order's
    /// stamp (OrderDate, RegDttm) is the clock's time, read once.
    static QString toXml(const SaleDocument& order, const Clock& clock = {});
    /// An order element of a reply, read case-insensitively; every element
    /// under OrderDetails is one line, whatever its name.
    static SaleDocument fromXml(const QjXmlNode& element);

    static QjXmlMap _detailFields(const SaleLine& line);
    static SaleLine _detailFromXml(const QjXmlNode& element);
};

}  // namespace vyk
