#pragma once

#include <QString>
#include <optional>

#include "core/pos_settings.h"

namespace vyk {

/// The nine text fields of the settings page, in their tab order.
enum class SettingsField {
    storeName,
    storeAddress,
    storePhone,
    printerHost,
    printerPort,
    kitchenHost,
    lanHost,
    pointValue,
    v3BaseUrl,
};
inline constexpr int kSettingsFieldCount = 9;

/// Everything the settings page edits, as held between opening and "Save".
struct SettingsHeldValues {
    QString texts[kSettingsFieldCount];
    PaperSize paperSize = PaperSize::k80;
    ReceiptTemplate invoiceTemplate = ReceiptTemplate::standard;
    ReceiptTemplate orderTemplate = ReceiptTemplate::standard;
    bool useDesignedInvoice = true;
    bool useDesignedOrder = true;
    bool printAfterPayment = true;
    bool autoPrintOnQrPaid = true;
    bool openDrawer = true;
    PrinterTransport transport = PrinterTransport::tcp;
    QString windowsPrinterName;
    /// The orders group's back end chosen in the API section.
    ApiBackend ordersBackend = ApiBackend::v3;
    bool v3On = true;
    QString localeCode = QStringLiteral("vi");
    bool fullscreenSale = true;
    LanMode lanMode = LanMode::standalone;

    QString& text(SettingsField field) { return texts[static_cast<int>(field)]; }
    const QString& text(SettingsField field) const { return texts[static_cast<int>(field)]; }
};

/// Index of the kitchen printer that the "Default kitchen printer (IP)" field
/// edits when the document holds a kitchen printer list: its first enabled
/// network printer. None when the list has no such printer (the field is then
/// read-only); also none without a list, where the single kitchen host is edited.
std::optional<int> editedKitchenPrinterIndex(const PosSettings& settings);

/// Whether the kitchen field edits anything: no stored list, or a list with an
/// enabled network printer.
bool kitchenFieldEditable(const PosSettings& settings);

/// The held values of a freshly read document.
SettingsHeldValues heldValuesOf(const PosSettings& settings);

/// The V3 address as written: trimmed, the default address when blank.
QString savedV3BaseUrl(const QString& typed);

/// The API configuration written for the held choice. V3 on: every group on
/// the current API at the typed address. V3 off: the orders group on the held
/// back end when that is the intermediate one and an intermediate address is
/// set, every other group legacy; the V3 address is kept.
ApiConfig savedApiConfig(const ApiConfig& stored, const SettingsHeldValues& held);

/// "scheme://host:port" of an address (lower case, default ports filled in).
QString apiOrigin(const QString& url);

/// Whether moving from `before` to `after` changes the server the sign-in
/// belongs to: the V3 switch flipped, or the V3 address moved to another
/// origin while on (its token would never be sent there).
bool serverChanged(const ApiConfig& before, const ApiConfig& after);

/// The stored document with the page's fields replaced and all others kept.
/// `sessionLocationId`: the signed-in store, "" when signed out.
PosSettings savedSettingsDocument(const PosSettings& stored, const SettingsHeldValues& held,
                                  const QString& sessionLocationId);

}  // namespace vyk
