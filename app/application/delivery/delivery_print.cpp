/*
 * Prints a delivery slip or the order itself and answers with the text to show the user. A context
 * is gathered first from the settings, store parameters and session; each print then picks its
 * route from the paper size. Thermal paper gets bytes from ReceiptBuilder sent through
 * EscPosOutput, while A4 and A5 get a PDF drawn by a layout callback that SheetPrinter runs.
 * Failures while building or sending are logged and come back as text, and a cancelled sheet print
 * comes back as an empty string.
 */
#include "application/delivery/delivery_print.h"

#include <exception>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/delivery/delivery_dialog_state.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/app_log.h"
#include "core/pos_settings_notifier.h"
#include "domain/exception_text.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/pdf_delivery_slip.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/receipt_builder.h"
#include "hardware/printer/sheet_printer.h"

namespace vyk {

namespace {

// Settings keep an unset field as empty text, while the builders take an optional; this turns the
// first into the second.
std::optional<QString> deliveryNonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A missing code and an empty one both fall back to the order's id, so the code is dereferenced
// only when it holds text.
QString deliveryJobName(const SaleDocument& order) {
    return order.code.value_or(QString()).isEmpty() ? order.id : *order.code;
}

QString deliveryPrintFailed(const QString& logText, const std::exception& error) {
    AppLog::error(QStringLiteral("print"), logText, describeError(error));
    return DeliveryDialogState::printErrorText(printFailureText(error));
}

}  // namespace

// Copies everything out of the providers, so a print already under way isn't affected by later
// changes to them. Settings not yet loaded stay none, which both prints answer with the no-printer
// text; parameters not yet loaded give one copy.
DeliveryPrintContext deliveryPrintContext(ProviderContainer& container) {
    DeliveryPrintContext context;
    if (const PosSettings* stored = container.read(posSettingsProvider).value()) context.settings = *stored;
    context.params = loadedSystemParams(container.read(systemParamsProvider));
    if (const auto& session = container.read(sessionProvider).state()) context.hotline = session->locationHotline;
    context.copies = context.params ? static_cast<int>(context.params->sellPrintNumber) : 1;
    return context;
}

// The arguments are taken by value because the coroutine outlives the call that starts it: the
// dialog may change or close while the printer works.
QCoro::Task<QString> printDeliverySlip(DeliveryPrintContext context, SaleDocument order, DeliveryRecipient recipient) {
    if (!context.settings) co_return DeliveryDialogState::noPrinterText();
    const PosSettings settings = *context.settings;
    // K58 gives the thermal route with 32 characters a line and K80 with 48; A4 and A5 give the
    // sheet route, whose line width of 0 is not used.
    const DeliveryPrintRoute route = DeliveryPrintRoute::of(settings.paperSize);
    const PrinterTarget target = receiptPrinterTarget(settings);
    if (route.thermal) {
        // Only the thermal route needs a configured target up front; the sheet route hands its
        // target to SheetPrinter as it is.
        if (!EscPosOutput::isConfigured(target)) co_return DeliveryDialogState::noPrinterText();
        try {
            // Building stands inside the try along with sending, so an exception from either
            // becomes the error text.
            const QByteArray bytes = ReceiptBuilder::deliverySlip(
                order, deliveryNonEmpty(settings.storeAddress), recipient.deliveryAt, recipient.phone.trimmed(),
                recipient.recipient.trimmed(), recipient.address.trimmed(), settings.storeName, route.lineWidth);
            co_await EscPosOutput::send(settings, bytes);
        } catch (const std::exception& error) {
            co_return deliveryPrintFailed(QStringLiteral("delivery slip print failed"), error);
        }
        co_return DeliveryDialogState::slipPrintedText();
    }
    PdfDeliveryDetails details;
    // The copy count and hotline reach only the sheet form; the thermal slip above is built
    // without them.
    details.copies = context.copies;
    details.deliveryTime = recipient.deliveryAt.toQDateTime();
    details.hotline = context.hotline;
    details.note = order.invoiceNote;
    details.recipient = recipient.recipient.trimmed();
    details.address = recipient.address.trimmed();
    details.phone = recipient.phone.trimmed();
    details.storeAddress = deliveryNonEmpty(settings.storeAddress);
    details.storeName = settings.storeName;
    details.storePhone = deliveryNonEmpty(settings.storePhone);
    // A named callback, not a closure made inside the awaited call: this
    // compiler releases such a temporary twice.
    const PdfLayoutCallback layout = [order, details](const QPageLayout& format) {
        return PdfDeliverySlip::build(order, format, details);
    };
    // Thermal sizes have returned by now, so anything other than A5 is A4 here.
    const QPageLayout page = pdfPageFormat(settings.paperSize == PaperSize::a5);
    const QString jobName = deliveryJobName(order);
    try {
        co_await SheetPrinter::printPdf(target, layout, page, jobName);
    } catch (const PrintCancelledError&) {
        co_return QString();  // the print dialog was closed: nothing printed, nothing to say
    } catch (const std::exception& error) {
        co_return deliveryPrintFailed(QStringLiteral("delivery slip print failed (sheet)"), error);
    }
    co_return DeliveryDialogState::slipPrintedText();
}

// Follows the same route choice as printDeliverySlip, but takes no recipient: what was typed in
// the dialog doesn't appear on this print.
QCoro::Task<QString> printDeliveryOrder(DeliveryPrintContext context, SaleDocument order) {
    if (!context.settings) co_return DeliveryDialogState::noPrinterText();
    const PosSettings settings = *context.settings;
    const DeliveryPrintRoute route = DeliveryPrintRoute::of(settings.paperSize);
    const PrinterTarget target = receiptPrinterTarget(settings);
    // Without loaded parameters the footer is none, which differs from a loaded footer that is
    // empty.
    const std::optional<QString> footer =
        context.params ? std::optional<QString>(context.params->receiptFooter) : std::nullopt;
    if (route.thermal) {
        if (!EscPosOutput::isConfigured(target)) co_return DeliveryDialogState::noPrinterText();
        try {
            const QByteArray bytes = ReceiptBuilder::invoice(
                order, deliveryNonEmpty(settings.storeAddress), settings.receiptLayout,
                deliveryNonEmpty(settings.storePhone), footer, settings.storeName, settings.receiptTemplate,
                route.lineWidth);
            co_await EscPosOutput::send(settings, bytes);
        } catch (const std::exception& error) {
            co_return deliveryPrintFailed(QStringLiteral("order print failed"), error);
        }
        co_return DeliveryDialogState::orderPrintedText();
    }
    PdfInvoiceOptions options;
    options.storeAddress = deliveryNonEmpty(settings.storeAddress);
    options.hotline = context.hotline;
    options.layout = settings.receiptLayout;
    options.storePhone = deliveryNonEmpty(settings.storePhone);
    options.storeFooter = footer;
    options.storeName = settings.storeName;
    options.title = context.params ? std::optional<QString>(context.params->receiptTitle) : std::nullopt;
    // The order's own contact, not what the dialog's fields say.
    options.customerPhone = order.customerPhone;
    options.customerAddress = order.customerAddress;
    // Marks the sheet as a provisional bill rather than a final invoice.
    options.provisional = true;
    // The callback captures copies of the order and options, and being a named local it lives in
    // the coroutine frame until the awaited print ends.
    const PdfLayoutCallback layout = [order, options](const QPageLayout& format) {
        return PdfInvoice::build(order, format, options);
    };
    const QPageLayout page = pdfPageFormat(settings.paperSize == PaperSize::a5);
    const QString jobName = deliveryJobName(order);
    try {
        co_await SheetPrinter::printPdf(target, layout, page, jobName);
    } catch (const PrintCancelledError&) {
        co_return QString();
    } catch (const std::exception& error) {
        co_return deliveryPrintFailed(QStringLiteral("order print failed (sheet)"), error);
    }
    co_return DeliveryDialogState::orderPrintedText();
}

}  // namespace vyk
