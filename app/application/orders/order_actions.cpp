/*
 * Prepares a past sale document for display on a sheet and carries out what the user does with it
 * there. Reopening loads it into the cart, after a question if another sale would be replaced, and
 * navigates to the sale screen. Reprinting picks the path by paper size: A4 and A5 go to the PDF
 * path, other sizes become a thermal receipt request. Both print paths draw store details from the
 * device settings first and the session second, and tell the user of a failure through the host's
 * snack bar.
 */
#include "application/orders/order_actions.h"

#include <QMarginsF>

#include "application/orders/order_cells.h"
#include "application/orders/orders_texts.h"
#include "core/current_sale.h"
#include "core/money_format.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/print_errors.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

QString sheetMoney(const Decimal& amount) {
    return fmtMoney(amount) + QStringLiteral(" đ");
}

QString sheetTrimmedOrEmpty(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

}  // namespace

OrderSheetContent OrderSheetContent::of(const SaleDocument& document, const AppLocalizations& l) {
    const OrdersTexts texts{l};
    OrderSheetContent content;
    content.title = order_cells::label(document);
    content.subtitle = order_cells::customerText(document, l);
    if (document.updDttm) content.subtitle += QStringLiteral(" · ") + order_cells::dateText(document, l);
    content.amount = sheetMoney(document.amount);
    // Returns before any totals are added, because the reductions and the quantity are summed from
    // the lines and would wrongly show as zero.
    if (document.details.empty()) {
        content.missingLines = texts.linesNotLoaded();
        return content;
    }
    Decimal lineReductions;
    Decimal quantity;
    for (const SaleLine& line : document.details) {
        QString detail = line.quantity.toString() + QStringLiteral(" × ") + fmtMoney(line.price);
        // The reduction is added only when positive, so an undiscounted line shows just quantity
        // and price.
        if (line.reductionAmount > Decimal())
            detail += QStringLiteral("  (-") + fmtMoney(line.reductionAmount) + u')';
        content.lines.push_back({line.productName, detail, sheetMoney(line.amount)});
        lineReductions = lineReductions + line.reductionAmount;
        quantity = quantity + line.quantity;
    }
    content.totals.push_back({texts.totalAmount(), sheetMoney(document.totalAmount)});
    // Line reductions and the reduction on the whole document are shown as one figure: lines
    // reduced by 2.000 and 3.000 with a document reduction of 5.000 give 10.000.
    content.totals.push_back({texts.productReduction(), sheetMoney(lineReductions + document.reductionAmount)});
    content.totals.push_back({texts.gst(), sheetMoney(document.taxAmount)});
    // The surcharge is derived as what remains of the final amount after the pre-tax amount and
    // the tax: 115.000 - 100.000 - 10.000 leaves 5.000. The row is left out when the rest is zero
    // or negative.
    const Decimal surcharge = document.amount - document.preTaxAmount - document.taxAmount;
    if (surcharge > Decimal()) content.totals.push_back({texts.surcharge(), sheetMoney(surcharge)});
    content.totals.push_back({texts.totalQuantity(), quantity.toString()});
    return content;
}

OrderActions::OrderActions(Services services, OrderActionsHost& host) : _services(std::move(services)), _host(host) {}

const AppLocalizations& OrderActions::texts() const {
    return _services.texts ? _services.texts() : appL10n();
}

QPageLayout OrderActions::sheetFormat(bool a5) {
    QPageLayout format = pdfPageFormat(a5);
    // The unit is set before the margins because QPageLayout reads margin values in its current
    // unit.
    format.setUnits(QPageLayout::Point);
    format.setMargins(QMarginsF(56.69, 56.69, 56.69, 56.69));
    return format;
}

QString OrderActions::storeNameFor(const PosSettings& settings, const std::optional<Session>& session) {
    // An empty name counts the same as the default one. The session's store is used only if it has
    // a name; otherwise the settings' value is returned unchanged, even when empty.
    if ((settings.storeName.isEmpty() || settings.storeName == PosSettings::kDefaultStoreName) && session &&
        session->locationName)
        return *session->locationName;
    return settings.storeName;
}

QCoro::Task<void> OrderActions::reopen(SaleDocument document) {
    if (!canReopen(document)) co_return;
    CurrentSale* cart = _services.cart ? _services.cart() : nullptr;
    if (!cart) co_return;
    const std::shared_ptr<bool> alive = _alive;
    const SaleDocument& held = cart->state();
    // The question is asked only when something would be lost: an empty cart, or one already
    // holding this same document, is loaded over without asking.
    if (!held.details.empty() && held.id != document.id) {
        const OrdersTexts words{texts()};
        const QString title = words.replaceCartTitle();
        const QString question = words.replaceCartQuestion(order_cells::label(document));
        const QString keep = words.keepCart();
        const QString replaceLabel = words.replaceCart();
        const bool replace = co_await _host.confirm(title, question, keep, replaceLabel);
        if (!*alive || !replace) co_return;
        // The cart is fetched again because the earlier pointer may no longer be valid after
        // waiting for the answer.
        cart = _services.cart ? _services.cart() : nullptr;
        if (!cart) co_return;
    }
    // Status "4" marks a paused sale, which is loaded as such; any other status is loaded as an
    // edit of an existing document.
    cart->load(document, document.dispStatus != QLatin1String("4"));
    _host.go(QStringLiteral("/pos"));
}

QCoro::Task<void> OrderActions::printOnSheets(SaleDocument document, bool a5) {
    const std::shared_ptr<bool> alive = _alive;
    // Missing settings are replaced by defaults here, unlike in reprint, which stops without them.
    // A sheet can therefore be printed while the settings are still loading.
    const PosSettings settings = _services.settings ? _services.settings().value_or(PosSettings{}) : PosSettings{};
    const std::optional<Session> session = _services.session ? _services.session() : std::nullopt;
    const std::optional<SystemParams> params = _services.params ? _services.params() : std::nullopt;
    PdfInvoiceOptions options;
    options.storeName = storeNameFor(settings, session);
    // An address or phone typed into the settings wins over the one from the session; without
    // either, the option stays unset.
    options.storeAddress = !settings.storeAddress.isEmpty()
                               ? std::optional(settings.storeAddress)
                               : (session ? session->locationAddress : std::nullopt);
    options.storePhone = !settings.storePhone.isEmpty() ? std::optional(settings.storePhone)
                                                        : (session ? session->locationPhone : std::nullopt);
    options.hotline = session ? session->locationHotline : std::nullopt;
    options.logoBytes = session ? session->locationLogoBytes : std::nullopt;
    options.layout = settings.receiptLayout;
    if (params) {
        options.title = params->receiptTitle;
        options.storeFooter = params->receiptFooter;
    }
    options.customerPhone = document.customerPhone;
    options.customerAddress = document.customerAddress;
    options.copies = static_cast<int>(_services.copies ? _services.copies() : 1);
    options.printLoyalty = false;
    // The callback captures the document and the options by value, so it can be run later, and
    // with another page format, without relying on this function's variables.
    const PdfLayoutCallback layout = [document, options](const QPageLayout& format) {
        return PdfInvoice::build(document, format, options);
    };
    try {
        // Thrown inside the try block so that a missing printer is logged and shown like any other
        // print failure.
        if (!_services.printSheet) throw std::runtime_error("no sheet printer");
        const QPageLayout format = sheetFormat(a5);
        const QString jobName = order_cells::label(document);
        co_await _services.printSheet(settings, layout, format, jobName);
    } catch (const PrintCancelledError&) {
        // Cancelling is the user's own choice, so it is logged at info level and shows no error.
        log::info(log::tag::print, QStringLiteral("order PDF export cancelled"));
    } catch (...) {
        const QString failure = exceptionText(std::current_exception());
        log::error(log::tag::print, QStringLiteral("order PDF export failed"), failure);
        if (*alive) _host.snack(OrdersTexts{texts()}.pdfError() + failure);
    }
}

QCoro::Task<void> OrderActions::reprint(SaleDocument document) {
    const std::shared_ptr<bool> alive = _alive;
    const OrdersTexts words{texts()};
    const std::optional<PosSettings> settings = _services.settings ? _services.settings() : std::nullopt;
    // The paper size decides the whole path, so nothing can be printed until the settings are
    // loaded.
    if (!settings) {
        _host.snack(words.printerSettingsNotLoaded());
        co_return;
    }
    if (settings->paperSize == PaperSize::a4 || settings->paperSize == PaperSize::a5) {
        co_await printOnSheets(std::move(document), settings->paperSize == PaperSize::a5);
        co_return;
    }
    const std::optional<Session> session = _services.session ? _services.session() : std::nullopt;
    QString employee = sheetTrimmedOrEmpty(document.invoiceFullName);
    // The name stored on the document wins. Only when it is blank does the signed-in user stand
    // in, by full name or else by username, and the name is also written into this copy of the
    // document so the request carries the same name in both places.
    if (employee.isEmpty() && session) {
        employee = (session->fullName.isEmpty() ? session->username : session->fullName).trimmed();
        if (!employee.isEmpty()) document.invoiceFullName = employee;
    }
    ThermalReceiptRequest request;
    request.settings = *settings;
    request.l = &texts();
    request.storeName = storeNameFor(*settings, session);
    request.storeAddress = settings->storeAddress.trimmed();
    if (request.storeAddress.isEmpty() && session) request.storeAddress = sheetTrimmedOrEmpty(session->locationAddress);
    QString phone = settings->storePhone.trimmed();
    if (phone.isEmpty() && session) phone = sheetTrimmedOrEmpty(session->locationPhone);
    // The phone is looked up in three steps: settings, session, then the location's details. The
    // last one has to be waited for, so it runs only when the first two are blank.
    if (phone.isEmpty() && session && !session->locationId.isEmpty() && _services.locationDetail) {
        try {
            const std::optional<LocationInfo> detail = co_await _services.locationDetail(session->locationId);
            if (detail) phone = sheetTrimmedOrEmpty(detail->phone);
        } catch (...) {
            // A receipt without a phone number is still worth printing, so this failure is only
            // logged.
            log::warn(log::tag::sale, QStringLiteral("location detail fetch failed"),
                      exceptionText(std::current_exception()));
        }
        if (!*alive) co_return;
    }
    request.storePhone = phone;
    request.copies = static_cast<int>(_services.copies ? _services.copies() : 1);
    if (session) {
        request.hotline = session->locationHotline.value_or(QString());
        request.logoUrl = session->locationLogoUrl.value_or(QString());
        request.logoBytes = session->locationLogoBytes;
        request.tableService = session->hasFnb();
    }
    const std::optional<SystemParams> params = _services.params ? _services.params() : std::nullopt;
    if (params) {
        request.titleText = params->receiptTitle;
        request.footerText = params->receiptFooter;
        request.printBarcode = params->printInvoiceBarcode;
    }
    if (_services.customerCategoryName)
        request.customerCategoryName = _services.customerCategoryName(document.customerCategoryId);
    if (!employee.isEmpty()) request.employeeName = employee;
    // Copied only now, after the employee name may have been filled in above.
    request.document = document;
    // A reprint repeats a finished sale, so the drawer stays shut and the receipt is marked
    // neither provisional nor a deposit slip.
    request.openDrawer = false;
    request.showLoyalty = false;
    request.provisional = false;
    request.depositSlip = false;
    request.templateType = TemplateType::invoice;
    request.designedTemplate = std::nullopt;
    std::optional<QString> outcome;
    if (_services.sendReceipt) outcome = co_await _services.sendReceipt(request);
    if (!*alive) co_return;
    // A text returned by the sender is shown as it is; no text means success.
    _host.snack(outcome ? *outcome : words.invoiceReprinted());
}

}  // namespace vyk
