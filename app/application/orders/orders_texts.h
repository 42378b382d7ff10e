#pragma once

#include <QString>

namespace vyk {

class AppLocalizations;

/// The orders browser's, its sheet's and the lookup's own texts.
struct OrdersTexts {
    const AppLocalizations& l;

    QString ordersTitle() const;
    QString refresh() const;
    QString notSyncedLocal() const;
    QString searchHint() const;
    QString find() const;
    QString noInvoiceMatches() const;
    QString noOrderMatches() const;
    QString invoiceNumber() const;
    QString orderNumber() const;
    QString date() const;
    QString customer() const;
    QString totalAmount() const;
    QString invoiceDiscount() const;
    QString amount() const;
    QString paid() const;
    QString status() const;
    QString walkInCustomer() const;
    /// The browser's "Saved" (the lookup's French word differs).
    QString savedInBrowser() const;
    QString savedInLookup() const;
    QString open() const;
    QString paying() const;
    QString unauthorized() const;
    QString partial() const;
    /// The local list with the reason of the last failure.
    QString offlineWithReason(const QString& reason) const;
    QString offlineWithoutReason() const;
    QString notSignedIn() const;
    /// The browser's strip when nobody is signed in: no list to show.
    QString signedOutNothingToShow() const;

    // The sheet.
    QString invoiceDetails() const;
    QString close() const;
    QString linesNotLoaded() const;
    QString productReduction() const;
    QString gst() const;
    QString surcharge() const;
    QString totalQuantity() const;
    QString reopen() const;
    QString reprint() const;
    QString a4Invoice() const;
    QString a5Invoice() const;
    QString printerSettingsNotLoaded() const;
    QString invoiceReprinted() const;
    QString pdfError() const;
    /// Asked before a reopened document replaces another sale in the cart.
    QString replaceCartTitle() const;
    QString replaceCartQuestion(const QString& label) const;
    QString keepCart() const;
    QString replaceCart() const;

    // The lookup.
    QString findInvoices() const;
    QString findOrders() const;
    QString search() const;
    QString from() const;
    QString to() const;
    QString select() const;
    QString number() const;

    // The back office.
    QString backOfficeRefused(const QString& message) const;
    QString backOfficeUnavailable() const;
    QString backOfficeNoHandOff() const;
    QString browserNotOpened(const QString& address) const;
    QString browserFailed(const QString& failure) const;
};

}  // namespace vyk
