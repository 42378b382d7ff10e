#pragma once

#include <QString>

#include "domain/json_fwd.h"

#include <QStringList>

namespace vyk {

/// The switches and texts of the built-in receipt layouts, kept in the device
/// settings under "receiptLayout".
struct ReceiptTemplateConfig {
    /// The built-in title and footer; a configuration still holding them is
    /// not customised.
    static QString builtInTitle();
    static QString builtInFooter();

    QString welcome;
    QString title = builtInTitle();
    QString footer = builtInFooter();
    bool singleLine = false;
    bool bigStoreName = true;
    bool showWelcome = false;
    bool showAddress = true;
    bool showPhone = true;
    bool showInvoiceNo = true;
    bool showDate = true;
    bool showEmployee = true;
    bool showCustomer = true;
    bool showTable = true;
    bool showColUnitPrice = true;
    bool showColDiscount = true;
    bool showTotalQuantity = true;
    bool showSubtotal = true;
    bool showDiscount = true;
    bool showTax = true;
    bool showPayment = true;
    bool showFooter = true;

    /// Keys in field order, each the field's name.
    Json toJson() const;
    /// Field by field; a value that is not an object gives the defaults.
    static ReceiptTemplateConfig fromJson(const Json& json, const QString& prefix = {},
                                          QStringList* problems = nullptr);

    bool operator==(const ReceiptTemplateConfig&) const = default;
};

}  // namespace vyk
