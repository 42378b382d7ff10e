/*
 * Turns the terminal's settings into JSON and back, and derives printers, templates and store
 * headers from them. Stored text goes through fromJsonText(), which insists on a JSON object, and
 * then fromJson(), which reads it key by key through one SettingsFieldReader. toJsonText() goes
 * the other way through toJson(). The functions that change settings leave their argument alone
 * and return an altered copy, so the caller decides whether and when to store it. Some return
 * nothing, or an equal value, when there is nothing to write.
 */
#include "core/pos_settings.h"

#include <QStringList>

#include "core/settings_field_reader.h"
#include "core/template_bill.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {
namespace {

// Starts from an object, so an empty map is written as {} and not as null.
Json stringMapJson(const QMap<QString, QString>& map) {
    Json json = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) json[it.key().toStdString()] = it.value().toStdString();
    return json;
}

/// Any JSON value as text: scalars as written, null as "", the rest compact.
QString anyText(const Json& value) {
    if (value.is_null()) return {};
    if (auto text = json::text(value)) return *text;
    return json::dumpString(value);
}

// Values that are not strings are kept as text and not dropped: {"Invoice": 5} gives "5", and a
// nested object gives its compact JSON. Anything but an object gives an empty map.
QMap<QString, QString> stringMapFrom(const Json& json) {
    QMap<QString, QString> map;
    if (!json.is_object()) return map;
    for (auto it = json.begin(); it != json.end(); ++it) map.insert(QString::fromStdString(it.key()), anyText(*it));
    return map;
}

// Keys are store ids. An entry that is not an object is skipped without costing the others: {"1":
// {"name": "A"}, "2": 5} keeps only store "1".
QMap<QString, StoreHeaderFields> storeHeadersFrom(const Json& json) {
    QMap<QString, StoreHeaderFields> map;
    if (!json.is_object()) return map;
    for (auto it = json.begin(); it != json.end(); ++it)
        if (it->is_object()) map.insert(QString::fromStdString(it.key()), stringMapFrom(*it));
    return map;
}

/// The API configuration, address by address: an address of the wrong type
/// reads as "" (as a missing one does) and is noted.
ApiConfig apiConfigFrom(const Json& json, QStringList* problems) {
    if (!json.is_object()) return ApiConfig::defaults();
    // Wrongly typed addresses are erased from a copy, so ApiConfig::fromJson sees them as missing
    // while the caller's document stays as it was.
    Json clean = json;
    const SettingsFieldReader read(json, QStringLiteral("apiConfig."), problems);
    for (const char* key : {"legacyBaseUrl", "modernBaseUrl", "v3BaseUrl"}) {
        const Json& v = json::member(json, key);
        // Null counts as missing and is not reported; a number or an object is.
        if (!v.is_null() && !v.is_string()) {
            read.problem(key);
            clean.erase(key);
        }
    }
    return ApiConfig::fromJson(clean);
}

// The range is checked on the 64-bit value, before narrowing. 0 and 65535 pass; 70000 is noted as
// a problem and gives the default port.
int portSetting(const SettingsFieldReader& read, const char* key) {
    const std::int64_t port = read.integer(key, KitchenPrinterConfig::kDefaultPort);
    if (port < 0 || port > 65535) {
        read.problem(key);
        return KitchenPrinterConfig::kDefaultPort;
    }
    return static_cast<int>(port);
}

// Without the check a stored 3000000000 would narrow to -1294967296. Out-of-range values are noted
// and replaced by the fallback.
int intFrom(const SettingsFieldReader& read, const char* key, int fallback) {
    const std::int64_t value = read.integer(key, fallback);
    if (value < INT32_MIN || value > INT32_MAX) {
        read.problem(key);
        return fallback;
    }
    return static_cast<int>(value);
}

}  // namespace

// Enumerations are written by name, so reordering the enumerators does not change the meaning of
// stored documents. The keys must match those in fromJson(); a new field has to be added in both
// places or it is lost on the next load.
Json PosSettings::toJson() const {
    Json json = Json::object();
    json["printerTransport"] = enumName(printerTransport).toStdString();
    json["windowsPrinterName"] = windowsPrinterName.toStdString();
    json["printerHost"] = printerHost.toStdString();
    json["printerPort"] = printerPort;
    json["paperSize"] = enumName(paperSize).toStdString();
    json["receiptTemplate"] = enumName(receiptTemplate).toStdString();
    json["orderReceiptTemplate"] = enumName(orderReceiptTemplate).toStdString();
    json["useDesignedInvoice"] = useDesignedInvoice;
    json["useDesignedOrder"] = useDesignedOrder;
    json["receiptLayout"] = receiptLayout.toJson();
    json["receiptTemplateId"] = receiptTemplateId.toStdString();
    json["designedTemplates"] = stringMapJson(designedTemplates);
    json["designedTemplateIds"] = stringMapJson(designedTemplateIds);
    json["designedTemplatesLocationId"] = designedTemplatesLocationId.toStdString();
    json["discountAsPercent"] = discountAsPercent;
    json["printAfterPayment"] = printAfterPayment;
    json["openDrawer"] = openDrawer;
    json["autoPrintOnQrPaid"] = autoPrintOnQrPaid;
    json["storeName"] = storeName.toStdString();
    json["storeAddress"] = storeAddress.toStdString();
    json["storePhone"] = storePhone.toStdString();
    json["storeInfoLocationId"] = storeInfoLocationId.toStdString();
    // One nested object per store, in the shape that storeHeadersFrom() reads.
    Json headers = Json::object();
    for (auto it = storeInfoByLocation.cbegin(); it != storeInfoByLocation.cend(); ++it)
        headers[it.key().toStdString()] = stringMapJson(it.value());
    json["storeInfoByLocation"] = std::move(headers);
    json["bankBin"] = bankBin.toStdString();
    json["bankAccount"] = bankAccount.toStdString();
    json["bankHolder"] = bankHolder.toStdString();
    json["kitchenPrinterHost"] = kitchenPrinterHost.toStdString();
    json["kitchenPrinterTransport"] = enumName(kitchenPrinterTransport).toStdString();
    json["kitchenWindowsPrinterName"] = kitchenWindowsPrinterName.toStdString();
    json["kitchenPrinterPort"] = kitchenPrinterPort;
    // An unset paper is written as an explicit null, unlike kitchenPrinters below, whose key is
    // left out.
    json["kitchenPaperSize"] = kitchenPaperSize ? Json(enumName(*kitchenPaperSize).toStdString()) : Json(nullptr);
    json["kitchenPrintCopies"] = kitchenPrintCopies;
    // An absent list and an empty one differ: without the key, kitchenPrinterList() builds an
    // entry from the single kitchen fields, while [] means that no kitchen printer is configured.
    // Writing [] for an unset list would therefore switch that entry off.
    if (kitchenPrinters) {
        Json list = Json::array();
        for (const KitchenPrinterConfig& printer : *kitchenPrinters) list.push_back(printer.toJson());
        json["kitchenPrinters"] = std::move(list);
    }
    json["loyaltyPointValue"] = loyaltyPointValue;
    json["lanMode"] = enumName(lanMode).toStdString();
    json["lanServerHost"] = lanServerHost.toStdString();
    json["lanServerName"] = lanServerName.toStdString();
    json["apiConfig"] = apiConfig.toJson();
    json["apiConfigMigrated"] = apiConfigMigrated;
    json["localeCode"] = localeCode.toStdString();
    json["lastSaleMode"] = enumName(lastSaleMode).toStdString();
    json["fullscreenSale"] = fullscreenSale;
    return json;
}

QString PosSettings::toJsonText() const {
    return json::dumpString(toJson());
}

// The fallbacks here repeat the member initialisers in the header. Change both together, or a new
// terminal and one with a missing key will behave differently. Nested readers get their own key
// prefix but share `problems`, so one list covers the whole document.
PosSettings PosSettings::fromJson(const Json& json, QStringList* problems) {
    const SettingsFieldReader read(json, QString(), problems);
    PosSettings s;
    s.printerTransport = read.enumeration("printerTransport", PrinterTransport::tcp, printerTransportByName);
    s.windowsPrinterName = read.text("windowsPrinterName");
    s.printerHost = read.text("printerHost");
    s.printerPort = portSetting(read, "printerPort");
    // The old width decides only when no paper name can be read: 32 characters give k58, 33 give
    // k80. With neither key stored, the default of 48 gives k80.
    if (auto paper = read.optionalEnumeration<PaperSize>("paperSize", paperSizeByName)) {
        s.paperSize = *paper;
    } else {
        // Older documents kept the characters per line instead of a paper.
        s.paperSize = read.integer("paperWidth", kDefaultPaperWidth) > 32 ? PaperSize::k80 : PaperSize::k58;
    }
    s.receiptTemplate = read.enumeration("receiptTemplate", ReceiptTemplate::standard, receiptTemplateByName);
    s.orderReceiptTemplate = read.enumeration("orderReceiptTemplate", ReceiptTemplate::standard, receiptTemplateByName);
    s.useDesignedInvoice = read.boolean("useDesignedInvoice", true);
    s.useDesignedOrder = read.boolean("useDesignedOrder", true);
    s.receiptLayout =
        ReceiptTemplateConfig::fromJson(read.value("receiptLayout"), QStringLiteral("receiptLayout."), problems);
    s.receiptTemplateId = read.text("receiptTemplateId");
    s.designedTemplates = stringMapFrom(read.value("designedTemplates"));
    s.designedTemplateIds = stringMapFrom(read.value("designedTemplateIds"));
    s.designedTemplatesLocationId = read.text("designedTemplatesLocationId");
    s.discountAsPercent = read.boolean("discountAsPercent", false);
    s.printAfterPayment = read.boolean("printAfterPayment", true);
    s.openDrawer = read.boolean("openDrawer", true);
    s.autoPrintOnQrPaid = read.boolean("autoPrintOnQrPaid", true);
    s.storeName = read.text("storeName", kDefaultStoreName);
    s.storeAddress = read.text("storeAddress");
    s.storePhone = read.text("storePhone");
    s.storeInfoLocationId = read.text("storeInfoLocationId");
    s.storeInfoByLocation = storeHeadersFrom(read.value("storeInfoByLocation"));
    s.bankBin = read.text("bankBin");
    s.bankAccount = read.text("bankAccount");
    s.bankHolder = read.text("bankHolder");
    s.kitchenPrinterHost = read.text("kitchenPrinterHost");
    s.kitchenPrinterTransport =
        read.enumeration("kitchenPrinterTransport", PrinterTransport::tcp, printerTransportByName);
    s.kitchenWindowsPrinterName = read.text("kitchenWindowsPrinterName");
    s.kitchenPrinterPort = portSetting(read, "kitchenPrinterPort");
    s.kitchenPaperSize = read.optionalEnumeration<PaperSize>("kitchenPaperSize", paperSizeByName);
    s.kitchenPrintCopies = intFrom(read, "kitchenPrintCopies", 1);
    // Only an array sets the list. A missing key or another type leaves it unset, and the single
    // kitchen fields stay in charge.
    if (const Json& list = read.value("kitchenPrinters"); list.is_array()) {
        QList<KitchenPrinterConfig> printers;
        for (std::size_t i = 0; i < list.size(); ++i) {
            // An entry that is not an object is dropped, not turned into a default printer. The
            // index still counts stored positions: in ["x", {...}] the one printer kept reports
            // its problems under "kitchenPrinters[1].".
            if (!list[i].is_object()) continue;
            printers.append(KitchenPrinterConfig::fromJson(
                list[i], QStringLiteral("kitchenPrinters[%1].").arg(static_cast<qulonglong>(i)), problems));
        }
        // Reached for [] too, so an empty list reads back as set and empty.
        s.kitchenPrinters = std::move(printers);
    }
    s.loyaltyPointValue = read.integer("loyaltyPointValue", 1);
    s.lanMode = read.enumeration("lanMode", LanMode::standalone, lanModeByName);
    s.lanServerHost = read.text("lanServerHost");
    s.lanServerName = read.text("lanServerName");
    s.apiConfig = apiConfigFrom(read.value("apiConfig"), problems);
    s.apiConfigMigrated = read.boolean("apiConfigMigrated", false);
    // Normalised on reading, so a stored "de" becomes "vi" and the rest of the program meets only
    // the three known codes.
    const QString locale = read.text("localeCode", QStringLiteral("vi"));
    s.localeCode = normalizeLocaleCode(locale);
    s.lastSaleMode = read.enumeration("lastSaleMode", SaleMode::button, saleModeByName);
    s.fullscreenSale = read.boolean("fullscreenSale", true);
    return s;
}

// Text that is not an object has no fields to fall back on, so it throws instead of giving
// defaults. PosSettingsNotifier::build() catches this type to keep the raw text for a backup.
PosSettings PosSettings::fromJsonText(const QString& text, QStringList* problems) {
    const std::optional<Json> json = json::parse(text);
    if (!json) throw PosSettingsFormatError("stored device settings are not JSON");
    if (!json->is_object())
        throw PosSettingsFormatError(std::string("stored device settings are not a JSON object but ") +
                                     json->type_name());
    return fromJson(*json, problems);
}

std::optional<TemplateBill> PosSettings::designedTemplate(TemplateType type) const {
    const QString key = templateTypeKey(type);
    const QString text = designedTemplates.value(key);
    // QMap::value() gives an empty string for a missing key, so this one test covers both a
    // missing and an empty template.
    if (text.isEmpty()) return std::nullopt;
    try {
        return TemplateBill::parse(text).normalized();
    } catch (const TemplateFormatError& error) {
        // Only format errors end here, leaving the caller without a designed template; other
        // exceptions pass through.
        log::warn(QStringLiteral("print"), QStringLiteral("designed template %1 unreadable").arg(key),
                  QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<TemplateBill> PosSettings::selectedDesignedTemplate(TemplateType type) const {
    // Every type other than invoice follows the order switch.
    const bool use = type == TemplateType::invoice ? useDesignedInvoice : useDesignedOrder;
    if (!use) return std::nullopt;
    return designedTemplate(type);
}

// Fields holding only spaces count as empty, and the default name alone is no override.
// storeInfoForLocation() relies on this to tell a header worth keeping from an untouched one.
bool PosSettings::hasStoreInfoOverride() const {
    const bool namedByUser = !storeName.trimmed().isEmpty() && storeName != kDefaultStoreName;
    return namedByUser || !storeAddress.trimmed().isEmpty() || !storePhone.trimmed().isEmpty();
}

// A kitchen transport counts only with its own address: a printer name for windows, a host for
// tcp. Otherwise all four values come from the receipt printer, so a kitchen port is never paired
// with the receipt host. With tcp and an empty host, tickets go to printerHost and printerPort, or
// to the receipt printer's windows name.
EffectiveKitchenPrinter PosSettings::effectiveKitchenPrinter() const {
    if (kitchenPrinterTransport == PrinterTransport::windows && !kitchenWindowsPrinterName.isEmpty())
        return {QString(), kitchenPrinterPort, PrinterTransport::windows, kitchenWindowsPrinterName};
    if (kitchenPrinterTransport == PrinterTransport::tcp && !kitchenPrinterHost.isEmpty())
        return {kitchenPrinterHost, kitchenPrinterPort, PrinterTransport::tcp, QString()};
    return {printerHost, printerPort, printerTransport, windowsPrinterName};
}

QList<KitchenPrinterConfig> PosSettings::kitchenPrinterList() const {
    if (kitchenPrinters) return *kitchenPrinters;
    const EffectiveKitchenPrinter effective = effectiveKitchenPrinter();
    KitchenPrinterConfig legacy;
    legacy.id = QStringLiteral("legacy");
    legacy.transport = effective.transport;
    legacy.windowsPrinterName = effective.windowsPrinterName;
    legacy.host = effective.host;
    legacy.port = effective.port;
    // Without a kitchen paper the receipt paper is used, and whatever is not k58 becomes k80,
    // sheets included: a receipt printer on a4 gives kitchen tickets on k80.
    legacy.paperSize = kitchenPaperSize.value_or(paperSize) == PaperSize::k58 ? PaperSize::k58 : PaperSize::k80;
    // fromJson() accepts any int as the number of copies, so the limit is applied here, on use.
    legacy.copies = clampKitchenCopies(kitchenPrintCopies);
    return {legacy};
}

// Keeps the single fields in step with the list for code that still reads them, such as
// effectiveKitchenPrinter(). If the list is empty or no entry is enabled, they keep their former
// values.
PosSettings PosSettings::withKitchenPrinters(const QList<KitchenPrinterConfig>& printers) const {
    PosSettings copy = *this;
    copy.kitchenPrinters = printers;
    for (const KitchenPrinterConfig& printer : printers) {
        if (!printer.enabled) continue;
        copy.kitchenPrinterTransport = printer.transport;
        copy.kitchenWindowsPrinterName = printer.windowsPrinterName;
        copy.kitchenPrinterHost = printer.host;
        copy.kitchenPrinterPort = printer.port;
        copy.kitchenPaperSize = printer.paperSize;
        copy.kitchenPrintCopies = printer.copies;
        break;
    }
    return copy;
}

// The match is exact and case-sensitive: "EN" and "en_US" both give "vi".
QString normalizeLocaleCode(const std::optional<QString>& code) {
    if (code && (*code == QLatin1String("vi") || *code == QLatin1String("en") || *code == QLatin1String("fr")))
        return *code;
    return QStringLiteral("vi");
}

// The three header fields hold one store's header at a time. On a change of store they are put
// away under their owner, and the new store's kept header takes their place. Example: "Shop A"
// bound to "1", moving to "2" with nothing kept: the header goes into the map under "1", and the
// fields return to defaults with no binding. Moving back to "1" takes it out of the map and binds
// it again.
PosSettings storeInfoForLocation(const PosSettings& settings, const QString& locationId,
                                 const std::optional<QString>& previousLocationId) {
    if (locationId.isEmpty()) return settings;
    const bool override = settings.hasStoreInfoOverride();
    const QString bound = settings.storeInfoLocationId;
    // The owner of the current header: the bound store if there is one, else the previous store
    // for a header typed before any binding. It stays empty when neither is known.
    QString current;
    if (!bound.isEmpty())
        current = bound;
    else if (override)
        current = previousLocationId.value_or(QString()).trimmed();

    // The header already belongs to this store, so its text stays. At most the binding is missing,
    // and then only that is added.
    if (override && current == locationId) {
        if (bound == locationId) return settings;
        PosSettings copy = settings;
        copy.storeInfoLocationId = locationId;
        return copy;
    }

    QMap<QString, StoreHeaderFields> kept = settings.storeInfoByLocation;
    if (!current.isEmpty() && current != locationId) {
        // A typed header is put away for the store being left. One that was cleared removes the
        // store's older copy instead, so that copy cannot come back later.
        if (override) {
            kept.insert(current, StoreHeaderFields{{QStringLiteral("name"), settings.storeName},
                                                   {QStringLiteral("address"), settings.storeAddress},
                                                   {QStringLiteral("phone"), settings.storePhone}});
        } else {
            kept.remove(current);
        }
    }
    // take() removes the entry, so the active store's header lives in the fields only and no stale
    // second copy stays in the map.
    const std::optional<StoreHeaderFields> saved =
        kept.contains(locationId) ? std::optional<StoreHeaderFields>(kept.take(locationId)) : std::nullopt;
    // Nothing typed, bound or kept: `kept` is unchanged here, and returning the input lets the
    // caller see equality and skip the write.
    if (!saved && !override && bound.isEmpty()) return settings;

    PosSettings copy = settings;
    // A kept header without a name takes the default name; a missing address or phone becomes
    // empty.
    copy.storeName =
        saved ? saved->value(QStringLiteral("name"), PosSettings::kDefaultStoreName) : PosSettings::kDefaultStoreName;
    copy.storeAddress = saved ? saved->value(QStringLiteral("address")) : QString();
    copy.storePhone = saved ? saved->value(QStringLiteral("phone")) : QString();
    // Default fields belong to no store, so the binding is set only when a kept header was brought
    // back.
    copy.storeInfoLocationId = saved ? locationId : QString();
    copy.storeInfoByLocation = std::move(kept);
    return copy;
}

// A host or a printer name already present blocks the change whichever transport is selected, so a
// configured printer is never replaced.
std::optional<PosSettings> withDefaultReceiptPrinter(const PosSettings& settings, const QString& defaultPrinterName) {
    if (!settings.printerHost.isEmpty() || !settings.windowsPrinterName.isEmpty() || defaultPrinterName.isEmpty())
        return std::nullopt;
    PosSettings copy = settings;
    copy.printerTransport = PrinterTransport::windows;
    copy.windowsPrinterName = defaultPrinterName;
    return copy;
}

// The addresses and the flag change in the same copy, so they are stored together and a later call
// gets the flag with the addresses it belongs to.
std::optional<PosSettings> migrateLegacyApiConfig(const PosSettings& settings) {
    const std::optional<ApiConfig> migrated = migrateLegacyApiConfig(settings.apiConfig, settings.apiConfigMigrated);
    if (!migrated) return std::nullopt;
    PosSettings copy = settings;
    copy.apiConfig = *migrated;
    copy.apiConfigMigrated = true;
    return copy;
}

}  // namespace vyk
