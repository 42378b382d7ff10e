#pragma once

#include <cstdint>
#include <stdexcept>

#include <QHash>
#include <QString>

#include "domain/decimal.h"
#include "domain/json_fwd.h"

namespace vyk {

/// Raised by SystemParams::fromJson for a cached value of the wrong JSON type;
/// the caller then treats the cache as unreadable.
class SystemParamsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The store parameters the back office sets for one location. The member
/// defaults are those of the default instance (no session, or neither the
/// server nor the cache gives parameters).
struct SystemParams {
    bool saleViewInvoice = false;
    bool saleViewOrder = false;
    bool saleViewOtherOrder = false;
    bool sellWholesale = false;
    bool productBarcode = true;
    bool sellEditPrice = false;
    bool saleEditProduct = true;
    QString formatNumber{};  ///< number-format code for the money formatter
    bool inventorySellReduction = false;
    bool inventorySellNegative = false;
    bool inventoryProductBalance = false;
    std::int64_t sellPrintNumber = 1;     ///< receipt copies, 1..9 from the server
    std::int64_t kitchenPrintNumber = 1;  ///< kitchen ticket copies, 1..9 from the server
    bool printKitchen = false;
    QString manageMode = QStringLiteral("1");
    bool startSession = false;
    bool sellReturn = true;
    bool posPinUnlock = false;
    bool sellVat = false;
    QString vatDefaultValue = QStringLiteral("0");
    bool sellDebit = true;
    bool customerLoanLimit = false;
    QString customerLoanLimitAmount = QStringLiteral("0");
    bool paymentByBank = true;
    bool paymentByPrepaid = true;
    bool synchronizeOrderToDravel = false;
    bool payOnOrderDevice = true;
    bool printOrderOnOrderDevice = true;
    // Delete switches, their passwords and the paying-invoice print switch:
    // never written to the cache, so the passwords never reach the disk.
    bool sellDeleteOrder = true;
    bool sellDeletePayingInvoice = true;
    bool sellDeletePayingInvoiceRequirePassword = false;
    QString sellDeletePayingInvoicePassword{};
    bool printPayingInvoice = true;
    /// The server sent "SP_SELL_DELETE_ORDER_AFTER_ORDER_KITCHEN" at all; only
    /// then does sellDeleteOrderAfterOrderKitchen count.
    bool hasSellDeleteOrderAfterOrderKitchen = false;
    bool sellDeleteOrderAfterOrderKitchen = true;
    bool sellDeleteOrderRequirePassword = false;
    QString sellDeleteOrderPassword{};
    QString receiptTitle{};
    QString receiptFooter{};
    QString orderReceiptTitle{};
    bool printInvoiceBarcode = false;
    bool printLoyaltyPoint = true;
    bool printCustomerLoan = false;
    bool productSummaryReceipt = false;
    bool sellPrintInvoice = false;
    QString bankBin{};
    QString bankName{};
    QString bankAccountNumber{};
    QString bankAccountName{};

    /// The shared default instance.
    static const SystemParams& defaults();

    /// Reads the server's parameter map (names "SP_…", "CUSTOMER_LOAN_LIMIT",
    /// "CUSTOMER_LOAN_LIMIT_AMOUNT"). Never fails: absent or malformed values
    /// fall back by each field's rule; unknown names are ignored.
    static SystemParams fromParamMap(const QHash<QString, QString>& params);

    /// Reads the cached form written by toJson. A missing key or null takes its
    /// default; the uncached fields take the default instance's values. Throws
    /// SystemParamsFormatError for a value of the wrong JSON type.
    static SystemParams fromJson(const Json& json);

    /// The cached form: 40 keys in a fixed order.
    Json toJson() const;

    /// vatDefaultValue trimmed as a decimal; 0 when empty or unreadable.
    Decimal defaultVatPercent() const;
    /// customerLoanLimitAmount trimmed as a decimal; 0 when empty or unreadable.
    Decimal customerLoanLimitValue() const;
    /// True unless manageMode trimmed is "0".
    bool isProModeEnabled() const;
    /// Shifts must be opened before selling and closed at the end.
    bool shiftModeEnabled() const { return isProModeEnabled() && startSession; }
};

}  // namespace vyk
