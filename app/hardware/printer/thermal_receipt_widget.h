#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <optional>

#include "core/pos_settings_enums.h"
#include "core/receipt_template_config.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/receipt_block.h"

namespace vyk {

class AppLocalizations;
class DateTime;
struct LoyaltyProgram;

/// What the standard thermal receipt shows and how.
struct ThermalReceiptInputs {
    SaleDocument document{};
    QString storeName{};
    QString storeAddress{};
    QString storePhone{};
    QString hotline{};
    std::optional<QString> employeeName{};
    ReceiptTemplateConfig layout{};
    ReceiptTemplate receiptTemplate = ReceiptTemplate::standard;
    bool provisional = false;
    bool depositSlip = false;
    bool printBarcode = false;
    bool tableService = false;  ///< hides the total quantity
    bool showLoyalty = false;
    QString bankBin{};
    QString bankAccount{};
    QString bankHolder{};
    QString titleText{};   ///< the store's title; a deposit slip's own title
    QString footerText{};  ///< the store's footer
    std::optional<QByteArray> logoBytes{};
    std::optional<QImage> logoImage{};
    int fontSize = 23;
    int fontSizeLg = 33;
    const AppLocalizations* l = nullptr;  ///< the current texts when null
};

/// The built-in receipt of a sale, a provisional bill or a deposit slip,
/// laid out for a thermal roll (one pixel per printer dot).
class ThermalReceiptWidget final : public ReceiptBlock {
public:
    explicit ThermalReceiptWidget(const ThermalReceiptInputs& inputs);

    int heightFor(int width) const override { return _content->heightFor(width); }
    void paint(QPainter& painter, const QRect& rect) const override { _content->paint(painter, rect); }

    /// dd/MM/yyyy HH:mm.
    static QString fmtDate(const DateTime& time);
    /// The bank-transfer QR payload for what is still to pay; none for a
    /// provisional bill, a deposit slip, a missing bank, or nothing due. A
    /// settled sale gets none: a QR for its amount would invite a second payment.
    static std::optional<QString> _paymentQrData(const ThermalReceiptInputs& inputs);

private:
    ReceiptBlockPtr _content;
};

/// Whether a receipt prints the loyalty block (store switch, a real member,
/// an active program for the member's category, points to show).
bool shouldPrintLoyaltyBlock(const SaleDocument& document, const QString& defaultCustomerId,
                             const std::optional<LoyaltyProgram>& program, bool enabled);

}  // namespace vyk
