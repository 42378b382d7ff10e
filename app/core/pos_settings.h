#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/kitchen_printer_config.h"
#include "core/pos_settings_enums.h"
#include "core/receipt_template_config.h"
#include "data/remote/api_config.h"
#include "domain/json_fwd.h"

#include <QStringList>

namespace vyk {

struct TemplateBill;
enum class TemplateType;

/// Stored settings text that is not a JSON object.
class PosSettingsFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The header fields kept for a store other than the current one.
using StoreHeaderFields = QMap<QString, QString>;

/// The printer that kitchen tickets go to when the single kitchen fields are used.
struct EffectiveKitchenPrinter {
    QString host;
    int port = KitchenPrinterConfig::kDefaultPort;
    PrinterTransport transport = PrinterTransport::tcp;
    QString windowsPrinterName;
    bool operator==(const EffectiveKitchenPrinter&) const = default;
};

/// Everything configured on this terminal rather than on the server. One
/// immutable value, stored as one compact JSON object under "pos.settings" and
/// replaced as a whole on every change. Fields are in the writer's key order.
struct PosSettings {
    static inline const QString kSettingKey = QStringLiteral("pos.settings");
    /// Where the first save over text that did not read cleanly keeps that text.
    static inline const QString kBackupKey = QStringLiteral("pos.settings.backup");
    static inline const QString kDefaultStoreName = QStringLiteral("VYK POS");
    /// Characters per line assumed when neither paper key is stored.
    static constexpr int kDefaultPaperWidth = 48;

    PrinterTransport printerTransport = PrinterTransport::tcp;
    QString windowsPrinterName;
    QString printerHost;
    int printerPort = KitchenPrinterConfig::kDefaultPort;
    PaperSize paperSize = PaperSize::k80;
    ReceiptTemplate receiptTemplate = ReceiptTemplate::standard;
    ReceiptTemplate orderReceiptTemplate = ReceiptTemplate::standard;
    bool useDesignedInvoice = true;
    bool useDesignedOrder = true;
    ReceiptTemplateConfig receiptLayout;
    QString receiptTemplateId;
    /// Template XML by template type key ("Invoice", "Order", "Temporary").
    QMap<QString, QString> designedTemplates;
    /// The server's template id by the same keys.
    QMap<QString, QString> designedTemplateIds;
    QString designedTemplatesLocationId;
    bool discountAsPercent = false;
    bool printAfterPayment = true;
    bool openDrawer = true;
    bool autoPrintOnQrPaid = true;
    QString storeName = kDefaultStoreName;
    QString storeAddress;
    QString storePhone;
    /// The store the three header fields belong to ("" = none).
    QString storeInfoLocationId;
    /// Header fields ("name", "address", "phone") kept for other stores.
    QMap<QString, StoreHeaderFields> storeInfoByLocation;
    QString bankBin;
    QString bankAccount;
    QString bankHolder;
    QString kitchenPrinterHost;
    PrinterTransport kitchenPrinterTransport = PrinterTransport::tcp;
    QString kitchenWindowsPrinterName;
    int kitchenPrinterPort = KitchenPrinterConfig::kDefaultPort;
    std::optional<PaperSize> kitchenPaperSize;
    int kitchenPrintCopies = 1;
    /// None: the single kitchen fields above describe the one kitchen printer.
    std::optional<QList<KitchenPrinterConfig>> kitchenPrinters;
    std::int64_t loyaltyPointValue = 1;
    LanMode lanMode = LanMode::standalone;
    QString lanServerHost;
    QString lanServerName;
    ApiConfig apiConfig = ApiConfig::defaults();
    bool apiConfigMigrated = false;
    /// Always "vi", "en" or "fr".
    QString localeCode = QStringLiteral("vi");
    SaleMode lastSaleMode = SaleMode::button;
    bool fullscreenSale = true;

    /// Every key in writer order; "kitchenPrinters" only when present.
    Json toJson() const;
    /// The stored form: compact JSON text.
    QString toJsonText() const;
    /// Field by field: a value of the wrong type takes the field's default, is
    /// logged with its key and noted in `problems`.
    static PosSettings fromJson(const Json& json, QStringList* problems = nullptr);
    /// Reads stored text; throws PosSettingsFormatError when it is not a JSON object.
    static PosSettings fromJsonText(const QString& text, QStringList* problems = nullptr);

    /// The stored designed template of the type, parsed and completed; none
    /// when missing, empty or unreadable (logged).
    std::optional<TemplateBill> designedTemplate(TemplateType type) const;
    /// designedTemplate() when the type's use-designed switch is on.
    std::optional<TemplateBill> selectedDesignedTemplate(TemplateType type) const;
    /// A header that someone typed: a name other than the default, an address or a phone.
    bool hasStoreInfoOverride() const;

    EffectiveKitchenPrinter effectiveKitchenPrinter() const;
    /// The stored list when present (an empty list stays empty), else one
    /// entry "legacy" from the single kitchen fields.
    QList<KitchenPrinterConfig> kitchenPrinterList() const;
    /// The list, with the single kitchen fields mirroring its first enabled entry.
    PosSettings withKitchenPrinters(const QList<KitchenPrinterConfig>& printers) const;

    bool operator==(const PosSettings&) const = default;
};

/// "vi", "en" or "fr"; anything else, none included, is "vi".
QString normalizeLocaleCode(const std::optional<QString>& code);

/// Keeps a typed store header attached to the store it was typed for.
PosSettings storeInfoForLocation(const PosSettings& settings, const QString& locationId,
                                 const std::optional<QString>& previousLocationId);

/// Adopts the system's default printer as receipt printer when none is set;
/// none when there is nothing to change.
std::optional<PosSettings> withDefaultReceiptPrinter(const PosSettings& settings, const QString& defaultPrinterName);

/// The one-time move away from an all-legacy API configuration; none when
/// already done.
std::optional<PosSettings> migrateLegacyApiConfig(const PosSettings& settings);

}  // namespace vyk
