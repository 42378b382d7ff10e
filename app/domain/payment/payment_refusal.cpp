#include "domain/payment/payment_refusal.h"

namespace vyk {

namespace {

QString pick(TextLanguage language, const char16_t* vi, const char16_t* en, const char16_t* fr) {
    switch (language) {
        case TextLanguage::vietnamese:
            return QString::fromUtf16(vi);
        case TextLanguage::french:
            return QString::fromUtf16(fr);
        case TextLanguage::english:
            break;
    }
    return QString::fromUtf16(en);
}

}  // namespace

QString paymentRefusalText(PaymentRefusal refusal, TextLanguage language) {
    switch (refusal) {
        case PaymentRefusal::loanNotAllowedForCustomer:
            return pick(language, u"Khách lẻ không được ghi nợ", u"Loan not allowed for this customer",
                        u"Client ne peut pas être débité");
        case PaymentRefusal::sellDebitNotAllowed:
            return pick(language, u"Cửa hàng không cho phép bán nợ", u"Sell debit is not allowed by the owner",
                        u"Le magasin n’autorise pas la vente à crédit.");
        case PaymentRefusal::debtNeedsCustomer:
            return pick(language, u"Ghi nợ cần chọn khách hàng trước", u"Select a customer before recording a debt",
                        u"Sélectionnez un client avant d’enregistrer une créance");
        case PaymentRefusal::nonCashExceedsDue:
            return pick(language, u"Chuyển khoản/trả trước/điểm vượt quá số tiền phải trả",
                        u"Transfer/prepaid/points exceed the amount due",
                        u"Virement/prépayé/points dépassent le montant dû");
        case PaymentRefusal::underpaidNeedsCustomer:
            return pick(language, u"Khách trả thiếu — cần chọn khách hàng để ghi nợ phần còn lại",
                        u"Underpaid — select a customer to record the remainder as debt",
                        u"Paiement insuffisant — sélectionnez un client pour enregistrer le reste en créance");
        case PaymentRefusal::returnMustRefund:
            return pick(language, u"Phiếu trả hàng phải hoàn tiền cho khách — nhập số tiền hoàn",
                        u"A return must refund the customer — enter the refund amount",
                        u"Un retour doit rembourser le client — saisissez le montant du remboursement");
        case PaymentRefusal::nonCashExceedsRefund:
            return pick(language, u"Chuyển khoản/trả trước/điểm vượt quá số tiền phải hoàn",
                        u"Transfer/prepaid/points exceed the amount to refund",
                        u"Virement/prépayé/points dépassent le montant à rembourser");
        case PaymentRefusal::underRefundedNeedsCustomer:
            return pick(language, u"Hoàn thiếu cho khách — cần chọn khách hàng để ghi phần còn lại",
                        u"Under-refunded — select a customer to record the remainder",
                        u"Remboursement insuffisant — sélectionnez un client pour enregistrer le reste");
    }
    return {};
}

}  // namespace vyk
