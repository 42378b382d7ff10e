#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

#include "core/pos_settings.h"
#include "core/template_bill.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/receipt_block.h"

namespace vyk {

class AppLocalizations;

/// Everything a thermal receipt is printed from.
struct ThermalReceiptRequest {
    PosSettings settings{};
    SaleDocument document{};
    QString storeAddress{};
    QString customerCategoryName{};  ///< designed templates only
    QString hotline{};
    bool tableService = false;
    std::optional<QByteArray> logoBytes{};
    QString logoUrl{};
    bool openDrawer = false;
    QString storePhone{};
    bool printBarcode = false;
    bool showLoyalty = false;
    QString footerText{};
    QString storeName{};
    QString titleText{};
    int copies = 1;
    bool depositSlip = false;
    std::optional<TemplateBill> designedTemplate{};
    std::optional<QString> employeeName{};
    const AppLocalizations* l = nullptr;  ///< the current texts when null
    bool provisional = false;
    TemplateType templateType = TemplateType::invoice;
};

/// What a designed layout gets besides its template.
struct DesignedReceiptInputs {
    const ThermalReceiptRequest* request = nullptr;
    int width = 576;
    std::optional<QByteArray> logoBytes{};
    std::optional<QImage> logoImage{};
};

/// Builds the layout of a designed template; the designed-receipt code
/// installs it. Until then receipts use the standard layout.
using DesignedReceiptFactory =
    std::function<ReceiptBlockPtr(const TemplateBill&, TemplateType, const DesignedReceiptInputs&)>;
void setDesignedReceiptFactory(DesignedReceiptFactory factory);

/// Base font size in dots: 19 on 58 mm paper, 23 otherwise; × 7/6 for `large`.
int thermalFontSize(PaperSize paper, ReceiptTemplate receiptTemplate);
/// Title size in dots: 27 on 58 mm paper, 33 otherwise; × 15/14 for `large`.
int thermalFontSizeLg(PaperSize paper, ReceiptTemplate receiptTemplate);

/// The designed template the settings select for the type, when it was made
/// for the paper in the printer (logged when it is not).
std::optional<TemplateBill> designedTemplateForPrint(const PosSettings& settings, TemplateType type);

/// The receipt layout: the designed one when a template applies and a
/// designed layout is installed, else the standard one.
ReceiptBlockPtr buildThermalReceiptWidget(const ThermalReceiptRequest& request,
                                          const std::optional<QByteArray>& logoBytes,
                                          const std::optional<QImage>& logoImage);

/// The ESC/POS bytes of the receipt: per copy the raster, the feed (3 for a
/// provisional bill, else 5) and the cut; then the drawer kick when asked
/// and the bill is not provisional.
QCoro::Task<QByteArray> buildThermalBitmapBytes(ThermalReceiptRequest request);

/// Builds and sends the receipt; none when printed, else the text to show.
QCoro::Task<std::optional<QString>> sendThermalReceipt(ThermalReceiptRequest request);

}  // namespace vyk
