#pragma once

#include <QString>
#include <functional>

#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// The current API's invoice body, built from a sale document. Keys are
/// camelCase and in a fixed order; decimals are JSON texts in their shortest
/// plain form; dates are the server's "yyyy-MM-dd HH:mm:ss". Some keys keep
/// the server's own spelling ("invoiceFullname").
class InvoiceV3Dto {
public:
    using Clock = std::function<DateTime()>;

    /// The invoice body (71 keys, then "customerFields", "ruleConfirmations"
    /// and "ruleBundleVersion" when the document has them). The clock is read
    /// only when the document has neither an invoice date nor a change time.
    static Json toJson(const PosIdentity& identity, const SaleDocument& document, const Clock& clock = {});
    /// One line object; shared with the order body.
    static Json detail(const SaleLine& line);
    /// Empty when nothing was paid by prepaid card, else the one card payment.
    static Json payments(const SaleDocument& document);
    /// The document's own id: the key under which the service recognises the
    /// same invoice sent again (never shared by two invoices of one order).
    static QString originInvoiceCodeFor(const SaleDocument& document);
};

/// The current API's order body (sent by the order gateway's save). Keys are
/// camelCase and in a fixed order, with the server's own spellings
/// ("orderFullname", "paymentBybank" beside "paymentByBank").
class OrderV3Body {
public:
    using Clock = std::function<DateTime()>;

    /// 45 keys; 44 when the document has no id ("originOrderCode" left out).
    static Json toJson(const PosIdentity& identity, const SaleDocument& document, const Clock& clock = {});
    /// "1" (pending) for a booking whose check-in is still to come, else "4".
    static QString orderDispStatusFor(const SaleDocument& document, const DateTime& now);
};

}  // namespace vyk
