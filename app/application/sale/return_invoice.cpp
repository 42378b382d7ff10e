/*
 * Decides whether an invoice can be returned, how much of each line is left, and builds the return
 * document. The remaining quantities are worked out first, the block check reads them, and the
 * builder takes quantities in the same line order. Return lines carry negative quantities, which
 * is what the remaining count expects when a built return later comes back as an earlier one.
 */
#include "application/sale/return_invoice.h"

#include <QHash>
#include <algorithm>

#include "data/remote/order_json_dto.h"
#include "domain/date_time.h"
#include "domain/ids.h"
#include "domain/money.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {
namespace {

// Lines with the same product and unit share one key, so their returns are counted together and
// not per line.
QString lineKey(const SaleLine& line) {
    return line.productId + u'|' + line.productUnitId;
}

/// The header of a return: a new document that only refers to its source.
void resetHeader(SaleDocument& copy, const SaleDocument& source, const QString& idPrefix, const DateTime& now,
                 const std::optional<QString>& invoiceFullName, const std::optional<QString>& updatingUser) {
    // The document is already a copy of the source, so a field not reset here keeps the source's
    // value. The source's code survives as the reference.
    copy.id = genNextId(idPrefix);
    copy.code.reset();
    copy.remoteId.reset();
    copy.refTransactionCode = source.code;
    copy.originOrderCode.reset();
    copy.invoiceDate.reset();
    copy.sessionId = QString();
    copy.version = 0;
    copy.isDirty = false;
    copy.posToken = 0;
    copy.dispStatus = QStringLiteral("1");
    copy.invoiceNote = QString();
    copy.updUser = updatingUser ? updatingUser : source.updUser;
    copy.invoiceFullName = invoiceFullName ? invoiceFullName : source.invoiceFullName;
    copy.updDttm = now;
    copy.areaId = QString();
    copy.tableId = QString();
    copy.areaName.reset();
    copy.tableName.reset();
    copy.checkinDate.reset();
    copy.provisionalPrintedAt.reset();
    copy.numOfGuest = 0;
    // The payments belong to the source sale; the return starts with none of them.
    for (Decimal* amount : {&copy.payAmount, &copy.loanAmount, &copy.receiveAmount, &copy.changeAmount,
                            &copy.cashAmount, &copy.paymentByCash, &copy.paymentByBank, &copy.paymentByPrepaid,
                            &copy.paymentByPoint, &copy.paymentByVoucher, &copy.paymentByZaloPay, &copy.depositApplied})
        *amount = Decimal();
    copy.cardId.reset();
    copy.cardCode.reset();
    copy.cardHolderName.reset();
    copy.paymentStatus = QStringLiteral("0");
    copy.paymentType = QStringLiteral("1");
}

}  // namespace

// Either sign is enough: the letters anywhere in the reference, in upper or lower case, or a
// negative amount.
bool isReturnDocument(const SaleDocument& document) {
    return document.refTransactionCode.value_or(QString()).toUpper().contains(QStringLiteral("BL")) ||
           document.amount.isNegative();
}

// Gives one result per source line, in the same order and never below zero.
std::vector<Decimal> returnableQuantities(const SaleDocument& source, const std::vector<SaleDocument>& earlierReturns) {
    QHash<QString, Decimal> returned;
    for (const SaleDocument& earlier : earlierReturns)
        for (const SaleLine& line : earlier.details)
            returned[lineKey(line)] = returned.value(lineKey(line)) - line.quantity;

    std::vector<Decimal> result;
    result.reserve(source.details.size());
    for (const SaleLine& line : source.details) {
        const QString key = lineKey(line);
        const Decimal left = returned.value(key);
        // Returns are used up line by line. With lines of 3 and 2 under one key and 4 returned,
        // the first takes 3 and has 0 left, the second takes the last 1 and has 1 left.
        const Decimal used = std::min(left, line.quantity);
        returned[key] = left - used;
        // A negative count is ignored, so it cannot raise the returnable quantity above what was
        // sold.
        const Decimal returnable = line.quantity - (used.isNegative() ? Decimal() : used);
        result.push_back(returnable.isNegative() ? Decimal() : returnable);
    }
    return result;
}

// The first matching reason wins, so the order of the checks decides which message the user sees.
std::optional<ReturnBlock> returnBlockOf(const SaleDocument& source, const std::vector<Decimal>& returnable) {
    const QString code = source.code.value_or(QString()).toUpper();
    if (code.isEmpty() || code.startsWith(QStringLiteral("DH"))) return ReturnBlock::notAnInvoice;
    if (isReturnDocument(source)) return ReturnBlock::isReturn;
    if (source.paymentByPoint > Decimal()) return ReturnBlock::paidByPoints;
    // An empty list also ends here, as none_of is true for it.
    if (std::none_of(returnable.begin(), returnable.end(), [](const Decimal& q) { return q > Decimal(); }))
        return ReturnBlock::nothingLeft;
    return std::nullopt;
}

QString returnBlockText(ReturnBlock block, const SaleDocument& source) {
    switch (block) {
        case ReturnBlock::paidByPoints:
            return pickText(QStringLiteral("Không thể trả hàng với hóa đơn thanh toán bằng điểm"),
                            QStringLiteral("It is not possible to return an invoice paid by points"),
                            QStringLiteral("Impossible de retourner une facture payée par points"));
        case ReturnBlock::nothingLeft: {
            // A document without a code is named by its id.
            const QString name = source.code.value_or(source.id);
            return pickText(QStringLiteral("Hóa đơn %1 đã trả hết hàng").arg(name),
                            QStringLiteral("Invoice %1 has already been fully returned").arg(name),
                            QStringLiteral("La facture %1 a déjà été entièrement retournée").arg(name));
        }
        case ReturnBlock::notAnInvoice:
        case ReturnBlock::isReturn:
            break;
    }
    return pickText(QStringLiteral("Chứng từ này không trả hàng được"),
                    QStringLiteral("This document cannot be returned"),
                    QStringLiteral("Ce document ne peut pas être retourné"));
}

// Quantities are matched to lines by index; lines beyond the end of the shorter list are left out.
SaleDocument buildReturnDocument(const SaleDocument& source, const std::vector<Decimal>& quantities,
                                 const QString& idPrefix, const OrderCalculator& calculator,
                                 const std::optional<QString>& invoiceFullName,
                                 const std::optional<QString>& updatingUser) {
    // A deep copy through the one JSON form: nothing is shared with the source.
    SaleDocument copy = OrderJsonDto::fromJson(OrderJsonDto::toJson(source));
    const DateTime now = DateTime::now();
    resetHeader(copy, source, idPrefix, now, invoiceFullName, updatingUser);

    std::vector<SaleLine> kept;
    const std::size_t count = std::min(copy.details.size(), quantities.size());
    for (std::size_t i = 0; i < count; ++i) {
        SaleLine line = copy.details[i];
        const Decimal sold = line.quantity;
        // Skipping lines with nothing sold also keeps the division below from dividing by zero.
        if (!(quantities[i] > Decimal()) || !(sold > Decimal())) continue;
        const Decimal q = std::min(quantities[i], sold);
        line.id = genNextId(idPrefix);
        line.quantity = -q;
        // Scaled by the share returned: a base quantity of 24 for 2 sold, with 1 returned, becomes
        // -12.
        line.baseQuantity = -(line.baseQuantity * q / sold);
        line.issueQuantity = -q;
        line.receiveQuantity = Decimal();
        line.printedQuantity = Decimal();
        line.updDttm = now;
        kept.push_back(std::move(line));
    }
    copy.details = std::move(kept);

    // Cleared before the first calculation so that the source's full fixed amounts do not enter
    // the total the share is taken from.
    copy.reductionAmount = Decimal();
    copy.surchargeAmount = Decimal();
    calculator.calculateAmounts(copy);
    // A zero total gives no share to divide by, so the fixed amounts stay zero.
    if (source.totalAmount.isZero()) return copy;

    // The source's fixed reduction and surcharge, in the share returned.
    const Decimal share = Money::div(-copy.totalAmount, source.totalAmount);
    // Returning 25,000 of a 100,000 invoice is a share of 0.25, so a fixed reduction of 10,000
    // gives -2,500 before rounding. With a percentage set, no fixed share is added.
    if (copy.reductionPercent.isZero()) copy.reductionAmount = -Money::roundUp(source.reductionAmount * share);
    if (copy.surchargePercent.isZero()) copy.surchargeAmount = -Money::roundUp(source.surchargeAmount * share);
    // Run again because the reduction and surcharge changed after the first pass.
    calculator.calculateAmounts(copy);
    return copy;
}

}  // namespace vyk
