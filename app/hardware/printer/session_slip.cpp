/*
 * Turns the figures of one shift into the finished text of its end-of-session slip, with each
 * caption translated and each amount formatted, so that whoever draws the slip just places
 * strings. Both factories fill a fresh slip in the same order, title, store, header lines, two
 * sections and signatures, and return it by value, keeping nothing between calls. They share the
 * helpers for the title and the header lines. They differ in how the amounts are grouped, which
 * lines are bold, and whether product rows can follow.
 */
#include "hardware/printer/session_slip.h"

#include "core/money_format.h"
#include "domain/shift/session_product_line.h"
#include "domain/shift/session_summary.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// vi, en, fr as AppLocalizations::pick takes them.
QString t(const AppLocalizations& l, const char* vi, const char* en, const char* fr) {
    // The literals hold accented letters, so their bytes must be decoded as UTF-8 before one of
    // the three is picked.
    return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
}

// Formats the amount at once: the slip holds text from here on, and nothing later can calculate
// with it.
SessionSlipLine line(const QString& label, const Decimal& amount, bool bold = false) {
    return SessionSlipLine{label, fmtMoney(amount), bold};
}

// The labels bring their own colon, because the printer layout puts just a space between label and
// value: "Employee:" and "Anna" print as "Employee: Anna". The times arrive as ready text and are
// passed on unchanged.
std::vector<SessionSlipLine> slipHeaderLines(const AppLocalizations& l, const QString& employee, const QString& start,
                                             const QString& end) {
    return {
        {t(l, "Nhân viên:", "Employee:", "Employé:"), employee, false},
        {t(l, "Bắt đầu:", "Start:", "Début:"), start, false},
        {t(l, "Kết thúc:", "End:", "Fin:"), end, false},
    };
}

// One title for both factories, so the printed slip and the report cannot drift apart.
QString slipTitle(const AppLocalizations& l) {
    return t(l, "PHIẾU GIAO CA", "END SESSION", "FIN DE SESSION");
}

}  // namespace

// Section order matters here: on wide paper the widget sets the first two sections side by side,
// and on narrow paper it stacks them in this order.
SessionSlip SessionSlip::thermal(const SessionSummary& summary, const Decimal& countedCash, const QString& employeeName,
                                 const QString& endTime, const AppLocalizations& l, const QString& storeName,
                                 const std::vector<SessionProductLine>& productRows, const QString& startTime) {
    SessionSlip slip;
    slip.title = slipTitle(l);
    // Upper-cased for the receipt printer only; the sheet keeps the name as given. An empty name
    // stays empty, and the widget then leaves the line out.
    slip.locationName = storeName.toUpper();
    slip.headerLines = slipHeaderLines(l, employeeName, startTime, endTime);
    // The absent entry prints as a blank line that sets the counted cash and its difference apart
    // from the calculated balance. With it the section has six entries (three amounts, the blank,
    // two amounts), as many as the details below, so the two columns match on wide paper.
    slip.sections.push_back(SessionSlipSection{
        t(l, "Tổng kết", "Summary", "Résumé"),
        {
            line(t(l, "Tiền giao ca", "Initial takeover", "Reprise initiale"), summary.openingCash),
            line(t(l, "Doanh số", "Sale amount", "Chiffre d’affaires"), summary.salesAmount),
            line(t(l, "Số dư két", "Pos balance", "Solde de caisse"), summary.expectedCash()),
            std::nullopt,
            line(t(l, "Bàn giao", "Handover amount", "Somme remise"), countedCash, true),
            line(t(l, "Chênh lệch", "Difference", "Différence"), summary.difference(countedCash), true),
        }});
    slip.sections.push_back(
        SessionSlipSection{t(l, "Chi tiết", "Details", "Détails"),
                           {
                               line(t(l, "TT tiền mặt", "Pay by Cash", "Payer en espèce"), summary.cash),
                               line(t(l, "TT thẻ", "Pay by Bank", "Payer par carte bancaire"), summary.bank),
                               line(t(l, "Chiết khấu", "Discount", "Réduction"), summary.discount),
                               line(t(l, "KH đặt cọc", "Deposit", "Dépôt"), summary.deposits),
                               line(t(l, "KH trả lại", "Get Back", "Retourner"), summary.returns),
                               line(t(l, "KH nợ", "Debit", "Débit"), summary.debt),
                           }});
    slip.signatures =
        Signatures{t(l, "Ký nhận", "Signature", "Signature"), t(l, "Người giao ca", "Current shift", "Poste sortant"),
                   t(l, "Người nhận ca", "Next shift", "Poste entrant")};
    // Without rows the optional stays unset instead of holding an empty table. The widget tests
    // just its presence, so an empty table would still print its caption row.
    if (!productRows.empty()) {
        SessionSlipProducts products;
        products.header = {QStringLiteral("#"), t(l, "Tên hàng", "Product name", "Nom du produit"),
                           t(l, "SL", "Q", "Q")};
        // Incremented before use, so the first product is numbered 1 and the numbers follow the
        // order of the rows given.
        int position = 0;
        for (const SessionProductLine& row : productRows)
            products.rows.push_back({QString::number(++position), row.productName, fmtMoney(row.quantity)});
        slip.products = std::move(products);
    }
    return slip;
}

// Groups the same figures differently from the thermal slip: cash and card payments move up into
// the summary, while the handover and the difference close the details.
SessionSlip SessionSlip::sheet(const SessionSummary& summary, const Decimal& countedCash, const QString& employeeName,
                               const QString& endTime, const AppLocalizations& l, const QString& storeName,
                               const QString& startTime) {
    SessionSlip slip;
    slip.title = slipTitle(l);
    slip.locationName = storeName;
    slip.headerLines = slipHeaderLines(l, employeeName, startTime, endTime);
    // Here the expected balance is the bold closing line of the section; on the thermal slip it is
    // plain and the handover is bold.
    slip.sections.push_back(SessionSlipSection{
        t(l, "Tổng kết", "Summary", "Résumé"),
        {
            line(t(l, "Tiền giao ca", "Initial takeover", "Reprise initiale"), summary.openingCash),
            line(t(l, "Thanh toán tiền mặt", "Pay by cash", "Paiement en espèces"), summary.cash),
            line(t(l, "Doanh số", "Sale amount", "Chiffre d’affaires"), summary.salesAmount),
            line(t(l, "Thanh toán thẻ", "Payment by bank", "Paiement par carte bancaire"), summary.bank),
            line(t(l, "Số dư két", "Pos balance", "Solde de caisse"), summary.expectedCash(), true),
        }});
    // The counted cash enters twice, as the handover itself and through the difference from the
    // summary's own figures.
    slip.sections.push_back(SessionSlipSection{
        t(l, "Chi tiết", "Details", "Détails"),
        {
            line(t(l, "Chiết khấu", "Discount", "Réduction"), summary.discount),
            line(t(l, "Khách hàng đặt cọc", "Customer deposit", "Dépôt de client"), summary.deposits),
            line(t(l, "Khách hàng trả lại", "Get Back From Customer", "Retourner par client"), summary.returns),
            line(t(l, "Khách hàng nợ", "Customer debt", "Créance client"), summary.debt),
            line(t(l, "Bàn giao", "Handover amount", "Somme remise"), countedCash),
            line(t(l, "Chênh lệch", "Difference", "Différence"), summary.difference(countedCash), true),
        }});
    slip.signatures = Signatures{t(l, "(Ký nhận)", "(Signature)", "(Signature)"),
                                 t(l, "Người giao ca", "Current shift", "Poste sortant"),
                                 t(l, "Người nhận ca", "Next shift", "Poste entrant")};
    // The products are left unset.
    return slip;
}

}  // namespace vyk
