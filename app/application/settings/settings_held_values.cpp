/*
 * Carries settings between the stored document and the values the settings page holds during
 * editing. heldValuesOf turns a document into field texts and choices; savedSettingsDocument lays
 * them back over the stored document, trimming, parsing and filling in defaults, with
 * savedApiConfig choosing the back ends. Both directions use editedKitchenPrinterIndex to decide
 * which printer the kitchen field stands for. serverChanged compares two API configurations
 * separately. No state is kept between calls.
 */
#include "application/settings/settings_held_values.h"

#include <QUrl>

#include "application/print_settings/printer_config_ops.h"

namespace vyk {

// A list of a disabled tcp printer, an enabled printer on another transport and an enabled tcp
// printer gives index 2. The index is only meaningful for the list it was found in.
std::optional<int> editedKitchenPrinterIndex(const PosSettings& settings) {
    if (!settings.kitchenPrinters) return std::nullopt;
    const QList<KitchenPrinterConfig>& printers = *settings.kitchenPrinters;
    for (int i = 0; i < printers.size(); ++i) {
        if (printers[i].enabled && printers[i].transport == PrinterTransport::tcp) return i;
    }
    return std::nullopt;
}

// The missing list is tested first because an empty index has two meanings: without a list the
// single host is editable, with a list nothing is.
bool kitchenFieldEditable(const PosSettings& settings) {
    return !settings.kitchenPrinters || editedKitchenPrinterIndex(settings).has_value();
}

SettingsHeldValues heldValuesOf(const PosSettings& settings) {
    SettingsHeldValues held;
    held.text(SettingsField::storeName) = settings.storeName;
    held.text(SettingsField::storeAddress) = settings.storeAddress;
    held.text(SettingsField::storePhone) = settings.storePhone;
    held.text(SettingsField::printerHost) = settings.printerHost;
    held.text(SettingsField::printerPort) = QString::number(settings.printerPort);
    // With a list but no matching printer neither branch runs and the text stays empty. That empty
    // text does not reach the document on saving, since withSettingsKitchenHost then returns it
    // unchanged.
    if (auto index = editedKitchenPrinterIndex(settings)) {
        held.text(SettingsField::kitchenHost) = (*settings.kitchenPrinters)[*index].host;
    } else if (!settings.kitchenPrinters) {
        held.text(SettingsField::kitchenHost) = settings.kitchenPrinterHost;
    }
    held.text(SettingsField::lanHost) = settings.lanServerHost;
    held.text(SettingsField::pointValue) = QString::number(settings.loyaltyPointValue);
    held.text(SettingsField::v3BaseUrl) =
        settings.apiConfig.v3BaseUrl.isEmpty() ? ApiConfig::defaultV3BaseUrl() : settings.apiConfig.v3BaseUrl;
    // A value added to the page needs a line here and one in savedSettingsDocument. Without the
    // line here, saving would write the struct's default over the stored value.
    held.paperSize = settings.paperSize;
    held.invoiceTemplate = settings.receiptTemplate;
    held.orderTemplate = settings.orderReceiptTemplate;
    held.useDesignedInvoice = settings.useDesignedInvoice;
    held.useDesignedOrder = settings.useDesignedOrder;
    held.printAfterPayment = settings.printAfterPayment;
    held.autoPrintOnQrPaid = settings.autoPrintOnQrPaid;
    held.openDrawer = settings.openDrawer;
    held.transport = settings.printerTransport;
    held.windowsPrinterName = settings.windowsPrinterName;
    held.ordersBackend = settings.apiConfig.orders;
    held.v3On = settings.apiConfig.allV3();
    held.localeCode = normalizeLocaleCode(settings.localeCode);
    held.fullscreenSale = settings.fullscreenSale;
    held.lanMode = settings.lanMode;
    return held;
}

// Text of spaces only counts as blank, because the test follows the trimming.
QString savedV3BaseUrl(const QString& typed) {
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? ApiConfig::defaultV3BaseUrl() : trimmed;
}

// While V3 is on the held orders back end is ignored. With V3 off the typed V3 address is not
// read, so an edit to it is not written.
ApiConfig savedApiConfig(const ApiConfig& stored, const SettingsHeldValues& held) {
    if (held.v3On) {
        return stored.copyWith(ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3,
                               savedV3BaseUrl(held.text(SettingsField::v3BaseUrl)));
    }
    // The intermediate back end needs an address, taken from the stored configuration because the
    // page has no field for it; without one orders fall back to legacy. A held v3 choice also ends
    // as legacy once the switch is off.
    const bool modernOrders = held.ordersBackend == ApiBackend::modern && !stored.modernBaseUrl.trimmed().isEmpty();
    return stored.copyWith(ApiBackend::legacy, modernOrders ? ApiBackend::modern : ApiBackend::legacy,
                           ApiBackend::legacy, ApiBackend::legacy);
}

QString apiOrigin(const QString& url) {
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    // The fallback applies only when the address names no port, so an https address without a port
    // equals one that spells out 443. Other schemes without a port give -1.
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
    return scheme + QStringLiteral("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port);
}

// A flipped switch decides at once. With V3 off on both sides addresses do not matter. With it on,
// an empty address is read as the default first, so spelling out the default is no change, and
// neither is a different path on the same origin.
bool serverChanged(const ApiConfig& before, const ApiConfig& after) {
    if (before.allV3() != after.allV3()) return true;
    if (!after.allV3()) return false;
    const QString beforeUrl = before.v3BaseUrl.isEmpty() ? ApiConfig::defaultV3BaseUrl() : before.v3BaseUrl;
    const QString afterUrl = after.v3BaseUrl.isEmpty() ? ApiConfig::defaultV3BaseUrl() : after.v3BaseUrl;
    return apiOrigin(beforeUrl) != apiOrigin(afterUrl);
}

namespace {

// "500" gives 500, while empty or non-numeric text gives 1. The decision rests on the ok flag
// because a failed parse returns 0, which a typed "0" returns too.
std::int64_t settingsPointValueOf(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 1;
}

/// The kitchen field onto the stored document: the single host without a
/// list, else the host of the list's edited printer (nothing when none).
PosSettings withSettingsKitchenHost(const PosSettings& settings, const QString& host) {
    if (!settings.kitchenPrinters) {
        PosSettings next = settings;
        next.kitchenPrinterHost = host;
        return next;
    }
    const std::optional<int> index = editedKitchenPrinterIndex(settings);
    if (!index) return settings;
    // Works on a copy of the list, so the document passed in keeps its own hosts.
    QList<KitchenPrinterConfig> printers = *settings.kitchenPrinters;
    printers[*index].host = host;
    return settings.withKitchenPrinters(printers);
}

}  // namespace

PosSettings savedSettingsDocument(const PosSettings& stored, const SettingsHeldValues& held,
                                  const QString& sessionLocationId) {
    // The kitchen step comes first because it returns a whole document based on the stored one.
    // Fields the page does not edit survive through this copy, and the assignments below go on top
    // of it.
    PosSettings next = withSettingsKitchenHost(stored, held.text(SettingsField::kitchenHost).trimmed());
    const QString name = held.text(SettingsField::storeName).trimmed();
    next.storeName = name.isEmpty() ? PosSettings::kDefaultStoreName : name;
    next.storeAddress = held.text(SettingsField::storeAddress).trimmed();
    next.storePhone = held.text(SettingsField::storePhone).trimmed();
    // When signed out the stored location id stays as it was instead of being cleared.
    if (!sessionLocationId.isEmpty()) next.storeInfoLocationId = sessionLocationId;
    next.printerTransport = held.transport;
    next.windowsPrinterName = held.windowsPrinterName;
    next.printerHost = held.text(SettingsField::printerHost).trimmed();
    next.printerPort = printerPortOf(held.text(SettingsField::printerPort));
    next.paperSize = held.paperSize;
    next.receiptTemplate = held.invoiceTemplate;
    next.orderReceiptTemplate = held.orderTemplate;
    next.useDesignedInvoice = held.useDesignedInvoice;
    next.useDesignedOrder = held.useDesignedOrder;
    next.printAfterPayment = held.printAfterPayment;
    next.openDrawer = held.openDrawer;
    next.autoPrintOnQrPaid = held.autoPrintOnQrPaid;
    next.loyaltyPointValue = settingsPointValueOf(held.text(SettingsField::pointValue));
    next.lanMode = held.lanMode;
    next.lanServerHost = held.text(SettingsField::lanHost).trimmed();
    // Built from the stored configuration, which supplies the intermediate address that
    // savedApiConfig checks.
    next.apiConfig = savedApiConfig(stored.apiConfig, held);
    next.localeCode = normalizeLocaleCode(held.localeCode);
    next.fullscreenSale = held.fullscreenSale;
    return next;
}

}  // namespace vyk
