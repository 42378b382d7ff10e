/*
 * Serves the application's texts in English, French and Vietnamese from one constant table with a
 * row per key. A lookup uses the key's number as the row index and the object's language to choose
 * the column; texts with a parameter then have their placeholder filled in. Three constant
 * objects, one per language, stand for the whole program, and an atomic pointer marks the current
 * one. Applying a locale only moves that pointer, so code that asks for the current texts
 * afterwards gets the new language.
 */
#include "l10n/app_localizations.h"

#include <QLocale>
#include <array>
#include <atomic>
#include <stdexcept>

namespace vyk {

namespace {

// One row of the table: the key, its name in code, and the text in each language. The texts are
// UTF-8 and are decoded as such when read; a parameter stands in them as its name in braces.
struct Entry {
    L10nKey key;
    const char* name;
    const char* en;
    const char* fr;
    const char* vi;
};

// The one table of the shared texts: every key with its three languages.
constexpr std::array<Entry, static_cast<std::size_t>(L10nKey::Count)> kTable{{
    {L10nKey::errorSheetPaperEscPos, "errorSheetPaperEscPos",
     "{paper} prints through the Windows printer driver and cannot take thermal (ESC/POS) commands. Pick K58/K80 "
     "for a thermal printer.",
     "Le format {paper} passe par le pilote d’imprimante Windows et n’accepte pas les commandes thermiques "
     "(ESC/POS). Choisissez K58/K80 pour une imprimante thermique.",
     "Khổ {paper} in qua driver máy in Windows, không gửi được lệnh in nhiệt (ESC/POS). Chọn khổ K58/K80 nếu đang "
     "dùng máy in nhiệt."},
    {L10nKey::errorPrinterNotInstalled, "errorPrinterNotInstalled",
     "Printer \"{printer}\" is not installed on this computer. Check the printer name in Settings.",
     "L'imprimante « {printer} » n'est pas installée sur cet ordinateur. Vérifiez le nom de l'imprimante dans "
     "Paramètres.",
     "Máy in \"{printer}\" không có trên máy này. Kiểm tra tên máy in trong Cài đặt."},
    {L10nKey::kitchenTicketTitle, "kitchenTicketTitle", "KITCHEN TICKET", "TICKET CUISINE", "PHIẾU BẾP"},
    {L10nKey::uiRenderErrorLogged, "uiRenderErrorLogged",
     "An error occurred while drawing this area; it has been logged",
     "Une erreur d’affichage s’est produite ; elle a été consignée", "Có lỗi hiển thị, đã ghi nhật ký"},
    {L10nKey::fieldNoteValue, "fieldNoteValue", "Note: {note}", "Note: {note}", "Ghi chú: {note}"},
    {L10nKey::fieldDepositPaidColon, "fieldDepositPaidColon", "Deposit amount:", "Dépôt:", "Tiền đặt cọc:"},
    {L10nKey::fieldDebtBeforeColon, "fieldDebtBeforeColon",
     "Loan balance before:", "Solde du prêt avant:", "Dư nợ trước:"},
    {L10nKey::fieldDebtIssuedColon, "fieldDebtIssuedColon",
     "Issued loan amount:", "Montant du prêt émis:", "Nợ phát sinh:"},
    {L10nKey::fieldDebtAfterColon, "fieldDebtAfterColon", "Loan balance after:", "Solde du prêt après:", "Dư nợ sau:"},
    {L10nKey::fieldTableColon, "fieldTableColon", "Table:", "Table:", "Bàn:"},
    {L10nKey::fieldTotalVndColon, "fieldTotalVndColon", "Total (VND):", "Total (VND):", "Tổng tiền (VND):"},
    {L10nKey::fieldVatColon, "fieldVatColon", "VAT:", "TVA:", "Thuế VAT:"},
    {L10nKey::fieldEarnedPointsColon, "fieldEarnedPointsColon", "Points earned:", "Points gagnés:", "Điểm được tích:"},
    {L10nKey::fieldInvoiceCodeColon, "fieldInvoiceCodeColon", "Invoice number:", "Numéro de facture:", "Số hóa đơn:"},
    {L10nKey::fieldCustomerColon, "fieldCustomerColon", "Customer:", "Client:", "Khách hàng:"},
    {L10nKey::receiptGuestCount, "receiptGuestCount", "({count} guests)", "({count} clients)", "({count} khách)"},
    {L10nKey::fieldStaffColon, "fieldStaffColon", "Employee:", "Employé:", "Nhân viên:"},
    {L10nKey::fieldPaidByPointsColon, "fieldPaidByPointsColon",
     "Payment by point:", "Paiement par point:", "Thanh toán bằng điểm:"},
    {L10nKey::fieldCurrentPointsColon, "fieldCurrentPointsColon",
     "Current points:", "Points actuels:", "Điểm hiện tại:"},
    {L10nKey::fieldGoodsTotalColon, "fieldGoodsTotalColon",
     "Product amount:", "Total marchandises:", "Tổng tiền hàng:"},
    {L10nKey::fieldQtyShort, "fieldQtyShort", "Q", "Q", "SL"},
    {L10nKey::fieldSaleDateTimeColon, "fieldSaleDateTimeColon",
     "Sale date and time:", "Date et heure de vente:", "Ngày giờ bán:"},
    {L10nKey::fieldPaidColon, "fieldPaidColon", "Paid:", "Payé:", "Khách hàng trả:"},
    {L10nKey::fieldChangeColon, "fieldChangeColon", "Change:", "À rendre:", "Trả lại:"},
    {L10nKey::fieldSurchargeColon, "fieldSurchargeColon", "Surcharge:", "Surtaxe:", "Phụ thu:"},
    {L10nKey::fieldInvoiceDiscountColon, "fieldInvoiceDiscountColon",
     "Invoice discount:", "Remise sur facture:", "Chiết khấu HĐ:"},
    {L10nKey::provisionalTitle, "provisionalTitle", "PROVISIONAL BILL", "ADDITION PROVISOIRE", "PHIẾU TẠM TÍNH"},
    {L10nKey::fieldUnitPrice, "fieldUnitPrice", "Price", "Prix", "Đơn giá"},
    {L10nKey::fieldProductName, "fieldProductName", "Product name", "Nom du produit", "Tên hàng"},
    {L10nKey::fieldTotalQuantityColon, "fieldTotalQuantityColon",
     "Total quantity:", "Quantité totale:", "Tổng số lượng:"},
    {L10nKey::fieldProductReductionColon, "fieldProductReductionColon",
     "Product reduction:", "Remise produit:", "Giảm giá SP:"},
    {L10nKey::fieldPromoShort, "fieldPromoShort", "Re", "Dis.", "KM"},
    {L10nKey::fieldAmountShort, "fieldAmountShort", "Amt", "Tot.", "T.Tiền"},
    {L10nKey::receiptProvisionalUnpaid, "receiptProvisionalUnpaid", "Provisional bill — not paid",
     "Addition provisoire — non réglée", "Phiếu tạm tính — chưa thanh toán"},
    {L10nKey::fieldPhoneColon, "fieldPhoneColon", "Phone:", "Téléphone:", "Điện thoại:"},
    {L10nKey::fieldUnpaidColon, "fieldUnpaidColon", "Unpaid amount:", "Somme due:", "Còn thiếu:"},
}};

// Checks at compile time that row i holds the key numbered i, which entryFor relies on when it
// indexes without searching. With rows 2 and 3 swapped, the check fails at i = 2. A row left out
// fails too: the array's size is fixed by Count, so the gap is filled by a zeroed row whose key is
// number 0.
constexpr bool tableIsInKeyOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        if (static_cast<std::size_t>(kTable[i].key) != i) return false;
    }
    return true;
}
static_assert(tableIsInKeyOrder(), "the text table must list every key once, in the order of L10nKey");

// Direct indexing works because the order is asserted above. L10nKey::Count is no text: it lies
// one past the last row, and at() throws std::out_of_range for it.
const Entry& entryFor(L10nKey key) {
    return kTable.at(static_cast<std::size_t>(key));
}

// These hold nothing but their language and live until the program ends, so references to them can
// be handed out freely and no caller owns them.
const AppLocalizationsEn english;
const AppLocalizationsFr french;
const AppLocalizationsVi vietnameseTexts;

// Atomic, so that one thread can switch the language while another reads it. It is never null: it
// starts at Vietnamese and is only ever set to one of the three objects above.
std::atomic<const AppLocalizations*> currentLocalizations{&vietnameseTexts};

}  // namespace

// Walks the table rather than the enum, so Count is not among the keys returned.
QList<L10nKey> AppLocalizations::keys() {
    QList<L10nKey> all;
    for (const Entry& entry : kTable) all << entry.key;
    return all;
}

QString AppLocalizations::keyName(L10nKey key) {
    return QString::fromLatin1(entryFor(key).name);
}

// The switch has no default, which lets the compiler warn when a new language is not handled;
// Vietnamese leaves the switch and shares the final return.
QString AppLocalizations::localeName() const {
    switch (_language) {
        case AppLanguage::En:
            return QStringLiteral("en");
        case AppLanguage::Fr:
            return QStringLiteral("fr");
        case AppLanguage::Vi:
            break;
    }
    return QStringLiteral("vi");
}

QString AppLocalizations::text(L10nKey key) const {
    const Entry& entry = entryFor(key);
    switch (_language) {
        case AppLanguage::En:
            return QString::fromUtf8(entry.en);
        case AppLanguage::Fr:
            return QString::fromUtf8(entry.fr);
        case AppLanguage::Vi:
            break;
    }
    return QString::fromUtf8(entry.vi);
}

// Only a null French text falls back to English; one that is empty but not null is returned as it
// is. In French, pick(vi, "Order") gives "Order", because the omitted argument is a null QString.
QString AppLocalizations::pick(const QString& vi, const QString& en, const QString& fr) const {
    switch (_language) {
        case AppLanguage::Vi:
            return vi;
        case AppLanguage::Fr:
            return fr.isNull() ? en : fr;
        case AppLanguage::En:
            break;
    }
    return en;
}

// Replaces the first "{name}" in the text and leaves the text unchanged when there is none. For
// receiptGuestCount in English with "4", "{count}" is found at index 1 and its 7 characters are
// replaced, giving "(4 guests)". The inserted value is not searched again, so braces or percent
// signs typed by a user are printed as they are.
QString AppLocalizations::withParameter(L10nKey key, QStringView name, const QString& value) const {
    QString result = text(key);
    const QString placeholder = u'{' + name.toString() + u'}';
    const qsizetype at = result.indexOf(placeholder);
    if (at >= 0) result.replace(at, placeholder.size(), value);
    return result;
}

// The name passed here must match the placeholder in all three languages of the row; a misspelt
// one would leave the braces visible in the text.
QString AppLocalizations::errorSheetPaperEscPos(const QString& paper) const {
    return withParameter(L10nKey::errorSheetPaperEscPos, u"paper", paper);
}

QString AppLocalizations::errorPrinterNotInstalled(const QString& printer) const {
    return withParameter(L10nKey::errorPrinterNotInstalled, u"printer", printer);
}

QString AppLocalizations::fieldNoteValue(const QString& note) const {
    return withParameter(L10nKey::fieldNoteValue, u"note", note);
}

// The count arrives as text and is inserted unchanged, so any number formatting is up to the
// caller.
QString AppLocalizations::receiptGuestCount(const QString& count) const {
    return withParameter(L10nKey::receiptGuestCount, u"count", count);
}

const AppLocalizations& lookupAppLocalizations(AppLanguage language) {
    switch (language) {
        case AppLanguage::En:
            return english;
        case AppLanguage::Fr:
            return french;
        case AppLanguage::Vi:
            break;
    }
    return vietnameseTexts;
}

// Only the language is compared, so en_US and en_GB both give English. The C locale, which QLocale
// also uses for names it does not recognise, ends in the default branch and throws.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale) {
    switch (locale.language()) {
        case QLocale::English:
            return english;
        case QLocale::French:
            return french;
        case QLocale::Vietnamese:
            return vietnameseTexts;
        default:
            throw std::invalid_argument("unsupported locale: " + locale.name().toStdString());
    }
}

// The lookup comes before the store, so an unsupported locale throws and leaves the current
// language as it was.
void applyAppLocale(const QLocale& locale) {
    currentLocalizations.store(&lookupAppLocalizations(locale));
}

// The reference stays valid after a language change but keeps naming the old language; ask again
// instead of storing it.
const AppLocalizations& appL10n() {
    return *currentLocalizations.load();
}

// Reads the current language once per call; the string returned does not change with a later
// switch.
QString pickText(const QString& vi, const QString& en, const QString& fr) {
    return appL10n().pick(vi, en, fr);
}

}  // namespace vyk
