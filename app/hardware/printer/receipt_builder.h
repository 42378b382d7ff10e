#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "core/pos_settings_enums.h"

namespace vyk {

class AppLocalizations;
class DateTime;
struct ReceiptTemplateConfig;
struct SaleDocument;

/// The documents printed as ESC/POS text rather than bitmaps, for rolls of
/// `width` characters (32 on 58 mm paper, 48 otherwise). Fixed labels are
/// folded to plain letters; product names, units and the store's own texts
/// keep their tone marks.
class ReceiptBuilder {
public:
    /// The provisional bill of an order taken for delivery. `receiptTemplate`
    /// and `footer` are accepted for the callers and not used.
    static QByteArray invoice(const SaleDocument& document, const std::optional<QString>& storeAddress,
                              const ReceiptTemplateConfig& layout, const std::optional<QString>& storePhone,
                              const std::optional<QString>& footer, const QString& storeName,
                              ReceiptTemplate receiptTemplate, int width, const AppLocalizations* l = nullptr);

    /// The delivery note with the two signature headings.
    static QByteArray deliverySlip(const SaleDocument& document, const std::optional<QString>& storeAddress,
                                   const DateTime& deliveryTime, const QString& phone, const QString& receiver,
                                   const QString& deliveryAddress, const QString& storeName, int width,
                                   const AppLocalizations* l = nullptr);

    /// The time in the language's date-and-time format.
    static QString _fmtDate(const DateTime& time, const AppLocalizations& l);
};

}  // namespace vyk
