#pragma once

#include <QList>
#include <QString>

class QLocale;

namespace vyk {

enum class AppLanguage { En, Fr, Vi };

/// Keys of the shared text table (printed documents, printer errors and the
/// notice of a screen area that failed to draw).
enum class L10nKey {
    errorSheetPaperEscPos,     ///< {paper}
    errorPrinterNotInstalled,  ///< {printer}
    kitchenTicketTitle,
    uiRenderErrorLogged,
    fieldNoteValue,  ///< {note}
    fieldDepositPaidColon,
    fieldDebtBeforeColon,
    fieldDebtIssuedColon,
    fieldDebtAfterColon,
    fieldTableColon,
    fieldTotalVndColon,
    fieldVatColon,
    fieldEarnedPointsColon,
    fieldInvoiceCodeColon,
    fieldCustomerColon,
    receiptGuestCount,  ///< {count}
    fieldStaffColon,
    fieldPaidByPointsColon,
    fieldCurrentPointsColon,
    fieldGoodsTotalColon,
    fieldQtyShort,
    fieldSaleDateTimeColon,
    fieldPaidColon,
    fieldChangeColon,
    fieldSurchargeColon,
    fieldInvoiceDiscountColon,
    provisionalTitle,
    fieldUnitPrice,
    fieldProductName,
    fieldTotalQuantityColon,
    fieldProductReductionColon,
    fieldPromoShort,
    fieldAmountShort,
    receiptProvisionalUnpaid,
    fieldPhoneColon,
    fieldUnpaidColon,
    Count
};

/// The shared texts in one language. Most screens carry their own texts
/// inline and choose among them with pick().
class AppLocalizations {
public:
    virtual ~AppLocalizations() = default;

    /// Every key of the table, in order.
    static QList<L10nKey> keys();
    /// The key's name as used in code ("kitchenTicketTitle").
    static QString keyName(L10nKey key);

    AppLanguage language() const { return _language; }
    /// "en", "fr" or "vi": the language's canonical name, for date formats.
    QString localeName() const;
    /// The key's text in this language, with its parameter still as "{name}".
    QString text(L10nKey key) const;

    /// The inline text for this language: Vietnamese, French, otherwise
    /// English; a null French text shows the English one.
    QString pick(const QString& vi, const QString& en, const QString& fr = QString()) const;

    QString errorSheetPaperEscPos(const QString& paper) const;
    QString errorPrinterNotInstalled(const QString& printer) const;
    QString kitchenTicketTitle() const { return text(L10nKey::kitchenTicketTitle); }
    QString uiRenderErrorLogged() const { return text(L10nKey::uiRenderErrorLogged); }
    QString fieldNoteValue(const QString& note) const;
    QString fieldDepositPaidColon() const { return text(L10nKey::fieldDepositPaidColon); }
    QString fieldDebtBeforeColon() const { return text(L10nKey::fieldDebtBeforeColon); }
    QString fieldDebtIssuedColon() const { return text(L10nKey::fieldDebtIssuedColon); }
    QString fieldDebtAfterColon() const { return text(L10nKey::fieldDebtAfterColon); }
    QString fieldTableColon() const { return text(L10nKey::fieldTableColon); }
    QString fieldTotalVndColon() const { return text(L10nKey::fieldTotalVndColon); }
    QString fieldVatColon() const { return text(L10nKey::fieldVatColon); }
    QString fieldEarnedPointsColon() const { return text(L10nKey::fieldEarnedPointsColon); }
    QString fieldInvoiceCodeColon() const { return text(L10nKey::fieldInvoiceCodeColon); }
    QString fieldCustomerColon() const { return text(L10nKey::fieldCustomerColon); }
    QString receiptGuestCount(const QString& count) const;
    QString fieldStaffColon() const { return text(L10nKey::fieldStaffColon); }
    QString fieldPaidByPointsColon() const { return text(L10nKey::fieldPaidByPointsColon); }
    QString fieldCurrentPointsColon() const { return text(L10nKey::fieldCurrentPointsColon); }
    QString fieldGoodsTotalColon() const { return text(L10nKey::fieldGoodsTotalColon); }
    QString fieldQtyShort() const { return text(L10nKey::fieldQtyShort); }
    QString fieldSaleDateTimeColon() const { return text(L10nKey::fieldSaleDateTimeColon); }
    QString fieldPaidColon() const { return text(L10nKey::fieldPaidColon); }
    QString fieldChangeColon() const { return text(L10nKey::fieldChangeColon); }
    QString fieldSurchargeColon() const { return text(L10nKey::fieldSurchargeColon); }
    QString fieldInvoiceDiscountColon() const { return text(L10nKey::fieldInvoiceDiscountColon); }
    QString provisionalTitle() const { return text(L10nKey::provisionalTitle); }
    /// Why an order without lines is neither paid, printed nor placed.
    QString emptyOrderText() const {
        return pick(QStringLiteral("Đơn trống — chưa có sản phẩm"), QStringLiteral("Empty order — no products yet"),
                    QStringLiteral("Commande vide — aucun produit"));
    }
    /// The title of an order (deposit) slip when the store set none of its own.
    QString orderSlipTitle() const {
        return pick(QStringLiteral("ĐƠN HÀNG"), QStringLiteral("ORDER"), QStringLiteral("COMMANDE"));
    }
    QString fieldUnitPrice() const { return text(L10nKey::fieldUnitPrice); }
    QString fieldProductName() const { return text(L10nKey::fieldProductName); }
    QString fieldTotalQuantityColon() const { return text(L10nKey::fieldTotalQuantityColon); }
    QString fieldProductReductionColon() const { return text(L10nKey::fieldProductReductionColon); }
    QString fieldPromoShort() const { return text(L10nKey::fieldPromoShort); }
    QString fieldAmountShort() const { return text(L10nKey::fieldAmountShort); }
    QString receiptProvisionalUnpaid() const { return text(L10nKey::receiptProvisionalUnpaid); }
    QString fieldPhoneColon() const { return text(L10nKey::fieldPhoneColon); }
    QString fieldUnpaidColon() const { return text(L10nKey::fieldUnpaidColon); }

protected:
    explicit AppLocalizations(AppLanguage language) : _language(language) {}

private:
    QString withParameter(L10nKey key, QStringView name, const QString& value) const;

    AppLanguage _language;
};

class AppLocalizationsEn final : public AppLocalizations {
public:
    AppLocalizationsEn() : AppLocalizations(AppLanguage::En) {}
};

class AppLocalizationsFr final : public AppLocalizations {
public:
    AppLocalizationsFr() : AppLocalizations(AppLanguage::Fr) {}
};

class AppLocalizationsVi final : public AppLocalizations {
public:
    AppLocalizationsVi() : AppLocalizations(AppLanguage::Vi) {}
};

/// The texts of one of the three supported languages ("en", "fr", "vi"),
/// whatever the country; any other language throws std::invalid_argument.
const AppLocalizations& lookupAppLocalizations(const QLocale& locale);
const AppLocalizations& lookupAppLocalizations(AppLanguage language);

/// Sets the current texts (appL10n) from the locale chosen in the settings.
void applyAppLocale(const QLocale& locale);

/// The current texts for code without a screen: Vietnamese until a locale is
/// applied.
const AppLocalizations& appL10n();

/// appL10n().pick(vi, en, fr): the inline text for the current language.
QString pickText(const QString& vi, const QString& en, const QString& fr = QString());

}  // namespace vyk
