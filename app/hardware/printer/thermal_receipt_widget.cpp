/*
 * Lays out a sales receipt as one column of blocks, from the store header down to the footer. The
 * constructor wraps the column in a composer that holds the text styles and language, then passes
 * it through the header, details, item lines, totals and footer in paper order. Each step reads
 * the same inputs and appends its blocks, so the order of calls is the order on paper. The
 * template decides how much detail is shown, while the provisional and deposit slip flags decide
 * the title, the payment rows and whether a payment QR code may appear. Nothing is painted here.
 */
#include "hardware/printer/thermal_receipt_widget.h"

#include <QRegularExpression>

#include "core/app_log.h"
#include "core/money_format.h"
#include "core/receipt_texts.h"
#include "domain/date_time.h"
#include "domain/promotion/loyalty_program.h"
#include "domain/qr/emvco_qr.h"
#include "domain/sale/invoice_adjustments.h"
#include "hardware/printer/receipt_graphics.h"
#include "hardware/printer/receipt_row.h"
#include "hardware/printer/receipt_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

using Cell = ReceiptRow::Cell;
using Fit = ReceiptText::Fit;

/// The receipt's styles and the helpers that add its kinds of rows.
class ReceiptComposer {
public:
    // Holds references to the column and the language object, so both must outlive the composer.
    // The other styles follow the body size: at 24 pixels the total is 26 and the store name 25,
    // while titles have a size of their own.
    ReceiptComposer(const ThermalReceiptInputs& inputs, ReceiptColumn& column)
        : _column(column), _l(inputs.l ? *inputs.l : appL10n()) {
        _body = ReceiptTextStyle{.pixelSize = inputs.fontSize};
        _title = ReceiptTextStyle{.pixelSize = inputs.fontSizeLg, .bold = true, .align = Qt::AlignHCenter};
        _total = ReceiptTextStyle{.pixelSize = inputs.fontSize + 2, .bold = true};
        _storeName = ReceiptTextStyle{.pixelSize = inputs.fontSize + 1, .bold = true, .align = Qt::AlignHCenter};
    }

    const AppLocalizations& l() const { return _l; }
    const ReceiptTextStyle& body() const { return _body; }

    void space(int height) { _column.add(std::make_shared<ReceiptSpace>(height)); }
    void divider(int around = 5) { _column.add(std::make_shared<ReceiptDivider>(around, around)); }
    void add(ReceiptBlockPtr block) { _column.add(std::move(block)); }

    void text(const QString& value, const ReceiptTextStyle& style) {
        _column.add(std::make_shared<ReceiptText>(value, style));
    }
    void centred(const QString& value) { text(value, _body.withAlign(Qt::AlignHCenter)); }
    void titleText(const QString& value) { text(value, _title); }
    void storeName(const QString& value) { text(value, _storeName); }

    /// Label, one space, value; left-aligned, one pixel below.
    void meta(const QString& label, const QString& value) {
        text(label + u' ' + value, _body);
        space(1);
    }

    /// The label right-aligned in 7 parts, 18 pixels, the value right-aligned in 4.
    void amount(const QString& label, const QString& value, bool totalRow = false) {
        const ReceiptTextStyle labelStyle = (totalRow ? _total : _body).withAlign(Qt::AlignRight);
        const ReceiptTextStyle valueStyle = totalRow ? labelStyle.withBold() : labelStyle;
        // The label and the value share what the 18-pixel gap leaves in the ratio 7 to 4, which
        // keeps the values of successive rows in one right-hand column.
        add(std::make_shared<ReceiptRow>(std::vector<Cell>{
            ReceiptRow::weighted(std::make_shared<ReceiptText>(label, labelStyle), 7),
            ReceiptRow::fixed(18),
            ReceiptRow::weighted(std::make_shared<ReceiptText>(value, valueStyle), 4),
        }));
    }

    // The alignment given here replaces the one in the style, so one style can serve left and
    // right columns.
    static ReceiptBlockPtr cell(const QString& value, const ReceiptTextStyle& style,
                                Qt::AlignmentFlag align = Qt::AlignLeft, Fit fit = Fit::wrap) {
        return std::make_shared<ReceiptText>(value, style.withAlign(align), fit);
    }

private:
    ReceiptColumn& _column;
    const AppLocalizations& _l;
    ReceiptTextStyle _body;
    ReceiptTextStyle _title;
    ReceiptTextStyle _total;
    ReceiptTextStyle _storeName;
};

// Blank text counts as missing, which lets the callers chain fallbacks with a plain test for a
// value.
std::optional<QString> trimmedOrNone(const std::optional<QString>& value) {
    if (!value) return std::nullopt;
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The document's id stands in for a missing or blank code. None is returned only when both are
// blank, and then neither the barcode nor the invoice number row is added.
std::optional<QString> invoiceCode(const SaleDocument& document) {
    if (auto code = trimmedOrNone(document.code)) return code;
    return trimmedOrNone(document.id);
}

// The first name that is not blank wins: the one passed in, then the invoice's full name, then the
// user who updated the document.
std::optional<QString> employeeOf(const ThermalReceiptInputs& in) {
    if (auto name = trimmedOrNone(in.employeeName)) return name;
    if (auto name = trimmedOrNone(in.document.invoiceFullName)) return name;
    return trimmedOrNone(in.document.updUser);
}

// Decides whether the promotion column exists and is also the product reduction row in the totals,
// so the two agree on whether there were line discounts.
Decimal lineDiscountTotal(const SaleDocument& document) {
    Decimal total;
    for (const SaleLine& line : document.details) total += line.reductionAmount;
    return total;
}

QString lineUnitOf(const SaleLine& line) {
    if (auto unit = trimmedOrNone(line.unitName)) return *unit;
    return trimmedOrNone(line.baseUnitName).value_or(QString());
}

// A percentage takes precedence over a reduced price, so a line that has both shows only the
// percentage. With no percentage the price reduction is printed as an amount.
QString promotionText(const SaleLine& line) {
    if (line.reductionPercent > Decimal(0)) return fmtMoney(line.reductionPercent) + u'%';
    return fmtMoney(line.reductionPrice);
}

void addHeader(ReceiptComposer& r, const ThermalReceiptInputs& in) {
    const std::optional<QString> code = invoiceCode(in.document);
    if (in.printBarcode && code) {
        r.add(std::make_shared<ReceiptBarcode>(*code, QSize(360, 44)));
        r.space(8);
    }
    // The large template's header ends with the store name: logo, welcome text, address and phone
    // numbers are left out. The barcode above has already been added, so it appears in this
    // template too.
    if (in.receiptTemplate == ReceiptTemplate::large) {
        r.storeName(in.storeName.toUpper());
        return;
    }
    const bool hasLogoBytes = in.logoBytes && !in.logoBytes->isEmpty();
    if ((in.logoImage && !in.logoImage->isNull()) || hasLogoBytes) {
        // A ready image is preferred and the bytes are decoded only when there is none, which
        // saves a second decoding when the caller has already done it.
        QImage logo = in.logoImage.value_or(QImage());
        if (logo.isNull() && hasLogoBytes) logo = QImage::fromData(*in.logoBytes);
        // The logo's box grows with the font: 24 pixels give 192 by 168.
        r.add(std::make_shared<ReceiptImage>(logo, QSize(8 * in.fontSize, 7 * in.fontSize)));
        r.space(4);
    }
    if (in.layout.showWelcome && !in.layout.welcome.trimmed().isEmpty()) r.centred(in.layout.welcome);
    r.storeName(in.storeName.toUpper());
    if (in.layout.showAddress && !in.storeAddress.isEmpty()) r.centred(in.storeAddress);
    const QString phone = in.storePhone.trimmed();
    if (!phone.isEmpty()) {
        r.centred(r.l().pick(QStringLiteral("Điện thoại: "), QStringLiteral("Phone: "), QStringLiteral("Téléphone: ")) +
                  phone);
    }
    // The store phone is passed along with the hotline, and the row is added only when the helper
    // returns a text.
    if (auto hotline = receiptHotlineLine(in.hotline, in.storePhone)) r.centred(QStringLiteral("Hotline: ") + *hotline);
}

// Adds one row for each known detail of the sale. Most rows need both their layout switch and a
// value. The large template drops the customer's phone and the table to stay short.
void addMeta(ReceiptComposer& r, const ThermalReceiptInputs& in) {
    const SaleDocument& doc = in.document;
    const AppLocalizations& l = r.l();
    const bool large = in.receiptTemplate == ReceiptTemplate::large;
    if (in.layout.showCustomer && !doc.customerName.value_or(QString()).isEmpty()) {
        r.meta(l.fieldCustomerColon(), *doc.customerName);
        if (!large) {
            if (auto phone = trimmedOrNone(doc.customerPhone)) r.meta(l.fieldPhoneColon(), *phone);
        }
    }
    if (in.layout.showDate) {
        // A document without an update time gets the moment the receipt is laid out, so printing
        // it again later shows a different time.
        r.meta(l.fieldSaleDateTimeColon(), ThermalReceiptWidget::fmtDate(doc.updDttm.value_or(DateTime::now())));
    }
    // This row has no layout switch: it appears whenever one of the three sources gives a name.
    if (auto employee = employeeOf(in)) r.meta(l.fieldStaffColon(), *employee);
    if (in.layout.showInvoiceNo) {
        if (auto code = invoiceCode(doc)) r.meta(l.fieldInvoiceCodeColon(), *code);
    }
    const QString table = doc.tableName.value_or(QString());
    if (in.layout.showTable && !large && !table.isEmpty()) {
        QString value = doc.areaName.value_or(QString()) + u' ' + table;
        // The guest count is added only from one guest up, so an unset count of 0 does not show.
        if (doc.numOfGuest >= 1) value += u' ' + l.receiptGuestCount(QString::number(doc.numOfGuest));
        r.meta(l.fieldTableColon(), value);
    }
}

// Adds the column headings, a divider and the items in the form of the chosen template. Headings
// and item rows use matching weights, so a weight changed in one must be changed in the other or
// the columns drift apart.
void addLines(ReceiptComposer& r, const ThermalReceiptInputs& in) {
    const AppLocalizations& l = r.l();
    const SaleDocument& doc = in.document;
    // The promotion column needs its layout switch, a template other than large, and line
    // discounts that do not add up to zero.
    const bool showPromotion =
        in.layout.showColDiscount && in.receiptTemplate != ReceiptTemplate::large && !lineDiscountTotal(doc).isZero();
    const bool showPrice = in.layout.showColUnitPrice;
    const QString priceHeader = showPrice ? l.fieldUnitPrice() : QString();
    const QString promotionHeader = showPromotion ? l.fieldPromoShort() : QString();
    // A hidden price becomes empty text and its cell stays in the row, so the other columns keep
    // their places. The standard template treats a hidden promotion the same way.
    const auto priceOf = [&](const SaleLine& line) {
        return showPrice ? fmtMoney(InvoiceAdjustments::printedUnitPrice(line)) : QString();
    };
    const auto promotionOf = [&](const SaleLine& line) { return showPromotion ? promotionText(line) : QString(); };
    const ReceiptTextStyle body = r.body();
    const ReceiptTextStyle bold = body.withBold();
    // Headings shrink to stay on one line, since a translated label may be wider than its column.
    // Item cells wrap instead.
    const auto header = [&](const QString& value, Qt::AlignmentFlag align, const ReceiptTextStyle& style) {
        return ReceiptComposer::cell(value, style, align, Fit::shrinkToOneLine);
    };

    switch (in.receiptTemplate) {
        // Each item takes two rows: the product name across the full width, then the figures below
        // it. The weights add up to 100 in both the heading and the item rows.
        case ReceiptTemplate::standard: {
            r.add(std::make_shared<ReceiptRow>(std::vector<Cell>{
                ReceiptRow::weighted(header(l.fieldProductName(), Qt::AlignLeft, bold), 18),
                ReceiptRow::fixed(8),
                ReceiptRow::weighted(header(l.fieldQtyShort(), Qt::AlignLeft, bold), 18),
                ReceiptRow::weighted(header(priceHeader, Qt::AlignRight, bold), 22),
                ReceiptRow::weighted(header(promotionHeader, Qt::AlignRight, bold), 16),
                ReceiptRow::weighted(header(l.fieldAmountShort(), Qt::AlignRight, bold), 26),
            }));
            r.divider(2);
            for (const SaleLine& line : doc.details) {
                r.text(line.productName, body);
                const QString unit = lineUnitOf(line);
                // The unit follows the number after a space, as in "2 kg"; without a unit the
                // number stands alone.
                const QString quantity = fmtMoney(line.quantity) + (unit.isEmpty() ? QString() : u' ' + unit);
                r.add(std::make_shared<ReceiptRow>(std::vector<Cell>{
                    ReceiptRow::weighted(nullptr, 18),
                    ReceiptRow::fixed(10),
                    ReceiptRow::weighted(ReceiptComposer::cell(quantity, body), 18),
                    ReceiptRow::weighted(ReceiptComposer::cell(priceOf(line), body, Qt::AlignRight), 22),
                    ReceiptRow::weighted(ReceiptComposer::cell(promotionOf(line), body, Qt::AlignRight), 16),
                    ReceiptRow::weighted(ReceiptComposer::cell(fmtMoney(line.amount), body, Qt::AlignRight), 26),
                }));
            }
            break;
        }
        case ReceiptTemplate::compact: {
            // Eleven twelfths of the body size in whole pixels: 24 becomes 22, and 20 becomes 18.
            const ReceiptTextStyle small = body.withSize(in.fontSize * 11 / 12);
            // Builds headings and items alike from five values in a fixed order: name, quantity,
            // price, promotion, amount. One function for both keeps their weights equal.
            const auto row = [&](const std::array<QString, 5>& values, const ReceiptTextStyle& style, bool headerRow) {
                const auto make = [&](const QString& value, Qt::AlignmentFlag align) {
                    return headerRow ? header(value, align, style) : ReceiptComposer::cell(value, style, align);
                };
                // Without promotions the name takes over that column's share, 42 + 19 = 61. The
                // weights add up to 121 either way, so the remaining columns keep their width.
                std::vector<Cell> cells{ReceiptRow::weighted(make(values[0], Qt::AlignLeft), showPromotion ? 42 : 61),
                                        ReceiptRow::weighted(make(values[1], Qt::AlignRight), 11),
                                        ReceiptRow::weighted(make(values[2], Qt::AlignRight), 23)};
                if (showPromotion) cells.push_back(ReceiptRow::weighted(make(values[3], Qt::AlignRight), 19));
                cells.push_back(ReceiptRow::weighted(make(values[4], Qt::AlignRight), 26));
                r.add(std::make_shared<ReceiptRow>(std::move(cells)));
            };
            row({l.fieldProductName(), l.fieldQtyShort(), priceHeader, promotionHeader, l.fieldAmountShort()},
                small.withBold(), true);
            r.divider(2);
            for (const SaleLine& line : doc.details) {
                row({line.productName, fmtMoney(line.quantity), priceOf(line), promotionOf(line),
                     fmtMoney(line.amount)},
                    small, false);
            }
            break;
        }
        case ReceiptTemplate::large: {
            r.add(std::make_shared<ReceiptRow>(std::vector<Cell>{
                ReceiptRow::weighted(header(l.fieldProductName(), Qt::AlignLeft, bold), 18),
                ReceiptRow::weighted(header(l.fieldQtyShort(), Qt::AlignRight, bold), 7),
                ReceiptRow::weighted(header(priceHeader, Qt::AlignRight, bold), 20),
                ReceiptRow::weighted(header(l.fieldAmountShort(), Qt::AlignRight, bold), 20),
            }));
            r.divider(2);
            for (const SaleLine& line : doc.details) {
                r.text(line.productName, body);
                // The quantity cell weighs 25, the name heading's 18 plus the quantity heading's
                // 7, so its right edge meets that of the quantity heading.
                r.add(std::make_shared<ReceiptRow>(std::vector<Cell>{
                    ReceiptRow::weighted(ReceiptComposer::cell(fmtMoney(line.quantity), body, Qt::AlignRight), 25),
                    ReceiptRow::weighted(ReceiptComposer::cell(priceOf(line), body, Qt::AlignRight), 20),
                    ReceiptRow::weighted(ReceiptComposer::cell(fmtMoney(line.amount), body, Qt::AlignRight), 20),
                }));
            }
            break;
        }
    }
}

// Adds the sums, then the payment, then the loyalty points. Rows for discounts, surcharge and tax
// are left out when zero, so a plain sale stays short.
void addTotals(ReceiptComposer& r, const ThermalReceiptInputs& in) {
    const AppLocalizations& l = r.l();
    const SaleDocument& doc = in.document;
    // The large template goes straight to the amount due; the breakdown of quantity, goods,
    // discounts, surcharge and tax is for the other two.
    if (in.receiptTemplate != ReceiptTemplate::large) {
        if (!in.tableService) r.amount(l.fieldTotalQuantityColon(), fmtMoney(doc.quantity));
        r.amount(l.fieldGoodsTotalColon(), fmtMoney(doc.totalAmount));
        const Decimal lineDiscount = lineDiscountTotal(doc);
        if (!lineDiscount.isZero()) r.amount(l.fieldProductReductionColon(), fmtMoney(lineDiscount));
        const Decimal reduction = InvoiceAdjustments::effectiveInvoiceReduction(doc);
        if (!reduction.isZero()) r.amount(l.fieldInvoiceDiscountColon(), fmtMoney(reduction));
        const Decimal surcharge = InvoiceAdjustments::effectiveInvoiceSurcharge(doc);
        if (!surcharge.isZero()) r.amount(l.fieldSurchargeColon(), fmtMoney(surcharge));
        if (in.layout.showTax && !doc.taxAmount.isZero()) r.amount(l.fieldVatColon(), fmtMoney(doc.taxAmount));
    }
    r.amount(l.fieldTotalVndColon(), fmtMoney(doc.amount), true);

    const Decimal zero;
    // A deposit slip shows what has been paid and what is still owed. A provisional receipt that
    // is not a deposit slip gets no payment rows, and a final one gets the full set below.
    if (in.depositSlip) {
        r.amount(l.fieldDepositPaidColon(), fmtMoney(doc.totalPayment()));
        if (doc.loanAmount > zero) r.amount(l.fieldUnpaidColon(), fmtMoney(doc.loanAmount));
    } else if (!in.provisional) {
        if (doc.paymentByPoint > zero) r.amount(l.fieldPaidByPointsColon(), fmtMoney(doc.paymentByPoint));
        r.amount(l.fieldPaidColon(), fmtMoney(doc.paidForReceipt()));
        // Change and an unpaid rest exclude each other on a final receipt; change wins if the
        // document carries both.
        if (doc.changeAmount > zero) {
            r.amount(l.fieldChangeColon(), fmtMoney(doc.changeAmount));
        } else if (doc.loanAmount > zero) {
            r.amount(l.fieldUnpaidColon(), fmtMoney(doc.loanAmount));
        }
        if (const auto& debt = doc.customerDebtBlock) {
            r.amount(l.fieldDebtBeforeColon(), fmtMoney(debt->debtBefore));
            r.amount(l.fieldDebtIssuedColon(), fmtMoney(debt->debtIssued));
            r.amount(l.fieldDebtAfterColon(), fmtMoney(debt->debtAfter));
        }
    }

    const bool member = !doc.customerId.trimmed().isEmpty();
    // A known points balance is enough here, even one of 0. Points earned or used for payment in
    // this sale count as well.
    const bool hasPoints = doc.loyaltyPoints > 0 || doc.memberCurrentPoints.has_value() || doc.paymentByPoint > zero;
    // The caller's flag alone is not enough: the sale must also be final, belong to a customer and
    // have points to report.
    if (in.showLoyalty && !in.provisional && !in.depositSlip && member && hasPoints) {
        r.divider();
        if (doc.loyaltyPoints > 0) r.amount(l.fieldEarnedPointsColon(), fmtInt(doc.loyaltyPoints));
        if (doc.memberCurrentPoints) r.amount(l.fieldCurrentPointsColon(), fmtInt(doc.pointsBalanceAfterSale()));
    }
}

void addFooter(ReceiptComposer& r, const ThermalReceiptInputs& in) {
    const AppLocalizations& l = r.l();
    r.space(10);
    const QString note = in.document.invoiceNote.trimmed();
    if (!note.isEmpty()) r.text(l.fieldNoteValue(note), r.body());
    if (!in.provisional) {
        // The QR code appears only while money is still owed, but the account holder and number
        // below do not depend on that. A fully paid receipt can therefore show the account without
        // a code.
        if (auto data = ThermalReceiptWidget::_paymentQrData(in)) {
            r.space(10);
            r.add(std::make_shared<ReceiptQr>(data->toLatin1(), 190));
        }
    }
    if (!in.provisional && !in.depositSlip && !in.bankAccount.isEmpty()) {
        r.space(8);
        if (!in.bankHolder.trimmed().isEmpty()) r.centred(in.bankHolder.trimmed());
        r.centred(in.bankAccount);
    }
    // The notice that the bill is unpaid takes the place of the store's footer text.
    if (in.provisional) {
        r.centred(l.receiptProvisionalUnpaid());
    } else {
        const QString footer = ReceiptTexts::footer(in.layout, in.footerText);
        if (!footer.isEmpty()) {
            r.space(18);
            r.centred(footer);
        }
    }
    r.space(32);
}

}  // namespace

// The composer only refers to the column, so the column is handed over to the member after the
// last block has been added.
ThermalReceiptWidget::ThermalReceiptWidget(const ThermalReceiptInputs& inputs) {
    auto column = std::make_shared<ReceiptColumn>(std::vector<ReceiptBlockPtr>{}, ReceiptMargins{10, 6, 10, 6});
    ReceiptComposer r(inputs, *column);
    addHeader(r, inputs);
    r.space(6);
    // The provisional flag is tested first, so its title wins if both flags are set.
    if (inputs.provisional) {
        r.titleText(r.l().provisionalTitle());
    } else if (inputs.depositSlip) {
        // An order slip always says what it is, also without a store title.
        r.titleText(inputs.titleText.trimmed().isEmpty()
                        ? r.l().orderSlipTitle()
                        : inputs.titleText);
    } else {
        r.titleText(ReceiptTexts::title(inputs.layout, inputs.titleText));
    }
    r.space(4);
    addMeta(r, inputs);
    r.divider();
    addLines(r, inputs);
    r.divider();
    addTotals(r, inputs);
    addFooter(r, inputs);
    _content = std::move(column);
}

// Day first with a 24-hour clock, whatever the receipt's language.
QString ThermalReceiptWidget::fmtDate(const DateTime& time) {
    return time.toQDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Builds the bank transfer code for the amount still owed, or returns none when there is nothing
// to ask for: a provisional receipt or deposit slip, a missing bank or account number, or a sale
// paid in full.
std::optional<QString> ThermalReceiptWidget::_paymentQrData(const ThermalReceiptInputs& in) {
    if (in.provisional || in.depositSlip) return std::nullopt;
    const QString bin = in.bankBin.trimmed();
    const QString account = in.bankAccount.trimmed();
    if (bin.isEmpty() || account.isEmpty()) return std::nullopt;
    const SaleDocument& doc = in.document;
    // Only the rest is requested: a sale of 150000 with 50000 already paid gives a code for
    // 100000.
    const Decimal due = doc.amount - doc.totalPayment();
    if (due <= Decimal(0)) return std::nullopt;
    const QString amount = plainAmount(due);
    // A rest above zero can still come out as "0" in text, and a code asking for nothing would be
    // of no use.
    if (amount == u"0") return std::nullopt;
    QString reference = invoiceCode(doc).value_or(doc.id);
    static const QRegularExpression kNotReference(QStringLiteral("[^A-Za-z0-9 ]"));
    // Keeps only ASCII letters, digits and spaces, so "HD-001/2" becomes "HD0012". A reference
    // with none of these left falls back to a fixed text.
    reference = reference.remove(kNotReference).trimmed();
    if (reference.isEmpty()) reference = QStringLiteral("THANH TOAN");
    // A payload that cannot be built costs the receipt its QR code and nothing else: the error is
    // logged and the rest is still laid out.
    try {
        return EmvcoQr{.bankBin = bin, .accountNumber = account, .amount = amount, .purpose = reference}.data();
    } catch (const std::exception& error) {
        AppLog::warn(QStringLiteral("print"), QStringLiteral("vietqr payload build failed"),
                     QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// Tells whether the points block makes sense for this sale. The customer must be a real one and
// not the default walk-in entry, and an active program must cover the customer's category.
bool shouldPrintLoyaltyBlock(const SaleDocument& document, const QString& defaultCustomerId,
                             const std::optional<LoyaltyProgram>& program, bool enabled) {
    if (!enabled) return false;
    const QString customer = document.customerId.trimmed();
    if (customer.isEmpty() || document.isDefaultCustomer) return false;
    // The default customer is also recognised by id, for documents whose own flag is not set. A
    // blank default id matches nobody.
    if (!defaultCustomerId.trimmed().isEmpty() && defaultCustomerId.trimmed() == customer) return false;
    if (!program || !program->isActive()) return false;
    if (!program->appliesToCategory(document.customerCategoryId)) return false;
    // A missing balance counts as 0. A customer with no points both before and after the sale gets
    // no block.
    return document.memberCurrentPoints.value_or(0) != 0 || document.pointsBalanceAfterSale() != 0;
}

}  // namespace vyk
