/*
 * Prints what a sale needs on paper: receipts, bills, provisional bills, order deposit slips and
 * prepaid card slips. The public functions take the settings from the container, complete the
 * document with seller, phone and, where wanted, points and debt, and then branch on the paper
 * size to the sheet printer or a thermal request. The document has to be complete before that
 * branch, because both roads work on a copy of it. Since the steps wait on servers and dialogs,
 * the receipt and bill roads watch the container's alive token and stop with a cancelled report
 * once it has expired.
 */
#include "ui/screens/pos/widget_sale_printing.h"

#include <QElapsedTimer>
#include <exception>

#include "application/catalog_extras/product_units.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/pay/receipt_extras.h"
#include "application/pay/receipt_preparation.h"
#include "application/pay/receipt_print_decision.h"
#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/pos_settings_notifier.h"
#include "core/receipt_texts.h"
#include "data/repositories/customer_category_name.h"
#include "domain/catalog/location_info.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/repository/customer_repository.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/prepaid_card_slip.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/sheet_printer.h"
#include "hardware/printer/thermal_receipt_widget.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Null until the settings have loaded. Callers choose what that means: a notReady report, a
// message, or silence.
const PosSettings* printingSettings(ProviderContainer& container) {
    return container.read(posSettingsProvider).value();
}

/// The store phone the server knows, for every print of this run.
PrintPhoneCache& printingPhoneCache() {
    // One cache for the whole process, built on first use and shared by all containers, so lookups
    // pass the account and location ids along.
    static PrintPhoneCache cache;
    return cache;
}

// Turns missing, empty and blank text into one answer: "  A1 " gives "A1", while "   " gives
// nullopt. This lets the callers below chain their fallbacks with one test.
std::optional<QString> printingNonEmpty(const std::optional<QString>& text) {
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

/// The configured store name unless left empty or at the default, then the location's.
QString printingStoreName(const PosSettings& settings, const std::optional<Session>& session) {
    // A name still at its default counts as not configured, so the location's name wins over it.
    // Without a session or a location name, the setting is returned as it stands, be it empty or
    // the default.
    if (!settings.storeName.isEmpty() && settings.storeName != PosSettings::kDefaultStoreName) {
        return settings.storeName;
    }
    if (session && session->locationName) return *session->locationName;
    return settings.storeName;
}

QString printingStoreAddress(const PosSettings& settings, const std::optional<Session>& session) {
    // A blank setting falls through to the location, so an address of spaces does not hide the one
    // the session carries.
    if (auto address = printingNonEmpty(settings.storeAddress)) return *address;
    // With neither address present the result is an empty string, not a missing value.
    return printingNonEmpty(session ? session->locationAddress : std::nullopt).value_or(QString());
}

// Same order as the address: the setting first, then the location. For a print this is the
// fallback that printingResolvePhone hands to the cache, not yet the final phone.
QString printingStorePhone(const PosSettings& settings, const std::optional<Session>& session) {
    if (auto phone = printingNonEmpty(settings.storePhone)) return *phone;
    return printingNonEmpty(session ? session->locationPhone : std::nullopt).value_or(QString());
}

/// The store's phone as the server knows it, else the configured one.
QCoro::Task<QString> printingResolvePhone(ProviderContainer& container, const PosSettings& settings,
                                          const std::optional<Session>& session) {
    const QString configured = printingStorePhone(settings, session);
    // The server is asked by location id, so without one there is nothing to look up and the
    // configured phone is final.
    if (!session || session->locationId.isEmpty()) co_return configured;
    ProviderContainer* c = &container;
    // A lambda coroutine finds its captures in the closure object, not in its own frame. The
    // closure must therefore outlive the waits inside it, or c would dangle after the first one.
    PrintPhoneCache::Fetch fetch = keepClosureAlive([c](QString locationId) -> QCoro::Task<std::optional<QString>> {
        // The local shared pointer holds the gateway for the length of the call, even if the
        // provider replaces it meanwhile.
        const std::shared_ptr<AuthGateway> gateway = c->read(authGatewayProvider);
        const std::optional<LocationInfo> info = co_await gateway->getLocationDetail(locationId);
        co_return info ? info->phone : std::nullopt;
    });
    const std::optional<QString> resolved =
        co_await printingPhoneCache().resolve(session->accountId, session->locationId, fetch, configured);
    // Just a missing value falls back to the configured phone here; a present one is used as it
    // came.
    co_return resolved.value_or(configured);
}

/// The customer's debt lines, as a paid receipt prints them.
QCoro::Task<void> printingDebtBlock(ProviderContainer& container, SaleDocument& document,
                                    const std::optional<Session>& session) {
    ProviderContainer* c = &container;
    CustomerDebtSources debt;
    // Read when the debt step asks, not now, so it sees the parameters as they are at that moment.
    debt.params = [c] { return loadedSystemParams(c->read(systemParamsProvider)); };
    // The walk-in customer counts only once it has been read in this run.
    debt.walkInId = [c] {
        // An empty id stands for a walk-in customer that is not known.
        if (!c->exists(defaultCustomerProvider)) return QString();
        const auto& info = c->read(defaultCustomerProvider).state();
        return info ? info->id : QString();
    };
    // Without an account the balance source stays an empty function, so the debt step gets no way
    // to ask the server.
    if (session && !session->accountId.isEmpty()) {
        // The identity is copied into the closure, which then does not depend on the session
        // reference during the wait.
        const PosIdentity identity = session->identity();
        debt.balance = [c, identity](QString customerId) -> QCoro::Task<std::optional<CustomerBalance>> {
            const std::shared_ptr<MasterDataGateway> gateway = c->read(masterDataGatewayProvider);
            co_return co_await gateway->getCustomerBalance(identity, customerId);
        };
    }
    // The closures in debt need no keepClosureAlive: debt is a local of this coroutine and lives
    // until this await has ended.
    co_await ensureCustomerDebtBlock(debt, document);
}

/// The member's points before the document, this terminal's unsent sales counted.
MemberPointsBefore printingMemberPoints(ProviderContainer& container) {
    ProviderContainer* c = &container;
    return keepClosureAlive([c](QString customerId, QString documentId) -> QCoro::Task<std::int64_t> {
        const std::shared_ptr<MemberPointsBook> book = c->read(memberPointsBookProvider);
        // The result is a bare number and 0 would be a real balance, so a missing book has to be
        // told by an exception.
        if (!book) throw std::runtime_error("no member points book");
        const MemberPoints points = co_await book->before(customerId, documentId, true);
        co_return points.points;
    });
}

// Gives the same answer as the walkInId source of the debt block, but at once. The two should keep
// the same rule, or a receipt could treat one customer as walk-in for points and not for debt.
QString printingWalkInId(ProviderContainer& container) {
    // The walk-in customer counts only once it has been read in this run.
    if (!container.exists(defaultCustomerProvider)) return QString();
    const auto& info = container.read(defaultCustomerProvider).state();
    return info ? info->id : QString();
}

/// The loyalty block prints for a member of an active program, when the store shows points.
bool printingPrintLoyalty(ProviderContainer& container, const SaleDocument& document) {
    const auto& program = container.read(loyaltyProgramProvider);
    const std::optional<SystemParams> params = loadedSystemParams(container.read(systemParamsProvider));
    // Programs and parameters may not be loaded yet. A missing program is passed on as empty,
    // while missing parameters count as points being shown, so the store has to switch them off
    // explicitly.
    return shouldPrintLoyaltyBlock(document, printingWalkInId(container),
                                   program.value ? *program.value : std::optional<LoyaltyProgram>{},
                                   params ? params->printLoyaltyPoint : true);
}

// Both flags false means the ordinary invoice. The callers in this file set at most one of them.
struct SheetKind {
    bool depositSlip = false;
    bool provisional = false;
};

/// The A4/A5 invoice through the sheet printer the settings name.
QCoro::Task<PrintReport> printingSheetInvoice(ProviderContainer& container, SaleDocument document, QString phone,
                                              SheetKind kind = {}) {
    SheetInvoiceFacts facts;
    // The settings are read anew instead of taken from the caller, so a change made while the
    // document was being prepared counts for the sheet. If none are loaded, the facts keep their
    // default settings.
    if (const PosSettings* settings = printingSettings(container)) facts.settings = *settings;
    facts.session = container.read(sessionProvider).state();
    facts.params = loadedSystemParams(container.read(systemParamsProvider));
    facts.phone = printingNonEmpty(phone);
    // A provisional bill prints once whatever the store's copy count is: with 3 copies set, it
    // gives 1 sheet, while an invoice or a deposit slip gives 3.
    facts.copies = kind.provisional ? 1 : static_cast<int>(invoiceCopies(container));
    facts.depositSlip = kind.depositSlip;
    facts.provisional = kind.provisional;
    // Points belong to the finished invoice, so both other kinds leave the block out before the
    // program is even looked at.
    facts.printLoyalty = !kind.depositSlip && !kind.provisional && printingPrintLoyalty(container, document);
    // The lambda captures nothing and takes its arguments by value, so its coroutine holds all it
    // needs across the wait.
    const SheetPdfPrint print = [](PosSettings settings, std::function<QByteArray(const QPageLayout&)> layout,
                                   QPageLayout format, QString jobName) -> QCoro::Task<void> {
        co_await SheetPrinter::printPdf(receiptPrinterTarget(settings), std::move(layout), std::move(format),
                                        std::move(jobName));
    };
    co_return co_await printSheetInvoice(print, std::move(facts), std::move(document));
}

/// What every thermal print of a sale shows besides the document: the
/// store's texts, logo and hotline, the barcode, title and footer.
ThermalReceiptRequest printingReceiptRequest(ProviderContainer& container, const PosSettings& settings,
                                             const std::optional<Session>& session, const SaleDocument& document,
                                             QString phone) {
    // The request takes a copy of the document, so call this after the steps that fill in seller,
    // points, debt or loan amount; later changes to the document would not be printed.
    ThermalReceiptRequest request;
    request.settings = settings;
    request.document = document;
    request.storeAddress = printingStoreAddress(settings, session);
    request.storePhone = std::move(phone);
    request.storeName = printingStoreName(settings, session);
    // Without a session, hotline, logo, table service and category name stay at the request's
    // defaults.
    if (session) {
        request.hotline = session->locationHotline.value_or(QString());
        // Also decides the template of a provisional bill in printThermalReceiptReport.
        request.tableService = session->hasFnb();
        request.logoBytes = session->locationLogoBytes;
        request.logoUrl = session->locationLogoUrl.value_or(QString());
        // Copied so that the category lookup carries its own id instead of pointing into the
        // session.
        const QString location = session->locationId;
        ProviderContainer* c = &container;
        request.customerCategoryName =
            customerCategoryNameFor([c, location] { return c->read(customerRepositoryProvider)->categories(location); },
                                    document.customerCategoryId);
    }
    // Parameters that are not loaded leave barcode, title and footer at the request's defaults;
    // they do not hold up the print.
    if (const std::optional<SystemParams> params = loadedSystemParams(container.read(systemParamsProvider))) {
        request.printBarcode = params->printInvoiceBarcode;
        request.titleText = params->receiptTitle;
        request.footerText = params->receiptFooter;
    }
    // The general count; printThermalReceiptReport lowers it to 1 for a provisional bill.
    request.copies = static_cast<int>(invoiceCopies(container));
    return request;
}

/// The prepaid card's own slip, before the receipt; its failure is only logged.
QCoro::Task<void> printingPrepaidSlip(ProviderContainer& container, const SaleDocument& paid) {
    const PosSettings* settings = printingSettings(container);
    // The slip states an amount taken and the balance left, so both must be known: a payment of 50
    // without a balance afterwards prints no slip, nor does a payment of 0 or one without a card
    // id.
    if (!settings || paid.paymentByPrepaid <= Decimal() || !paid.cardId || !paid.prepaidBalanceAfter) co_return;
    const std::optional<QString> error = co_await printThermalPrepaidCard(
        *settings, paid.paymentByPrepaid, *paid.prepaidBalanceAfter, paid.cardCode.value_or(QString()),
        paid.cardHolderName.value_or(QString()), appL10n());
    if (error) log::warn(log::tag::print, QStringLiteral("prepaid card slip failed"), *error);
}

QString printingInvoicePrintedText(const SaleDocument& document) {
    // A document without a code is named by its id, so the message never has a gap.
    const QString code = document.code.value_or(document.id);
    // The code is filled in after the language is picked, so each of the three texts needs its own
    // %1.
    return pickText(QStringLiteral("Đã in hóa đơn %1"), QStringLiteral("Invoice %1 printed"),
                    QStringLiteral("Facture %1 imprimée"))
        .arg(code);
}

QString printingReceiptPrintedText(bool provisional) {
    if (provisional) {
        return pickText(QStringLiteral("Đã in tạm tính"), QStringLiteral("Provisional bill printed"),
                        QStringLiteral("Addition provisoire imprimée"));
    }
    return pickText(QStringLiteral("Đã in hóa đơn"), QStringLiteral("Invoice printed"),
                    QStringLiteral("Facture imprimée"));
}

QString printingSettingsNotLoadedText() {
    return pickText(QStringLiteral("Chưa tải cấu hình — thử lại sau vài giây"),
                    QStringLiteral("Settings not loaded yet — try again in a few seconds"),
                    QStringLiteral("Configuration non chargée — réessayez dans quelques secondes"));
}

/// What a print gives when the application closed while it waited: the
/// container its steps read is gone, so nothing more is read or printed.
PrintReport printingAbandoned() { return PrintReport{PrintOutcome::cancelled, {}}; }

}  // namespace

/// The seller from the staff list, which is waited for when not loaded yet.
SalespersonSources salespersonSourcesOf(ProviderContainer& container) {
    // The closures below hold this pointer, so the sources must not be used after the container is
    // gone.
    ProviderContainer* c = &container;
    SalespersonSources sources;
    // The session is a snapshot taken now, while the two staff closures read the provider when
    // they are called.
    sources.session = container.read(sessionProvider).state();
    sources.currentStaff = [c] { return currentStaffUsers(c->read(staffUsersProvider)); };
    sources.loadStaff = [c]() -> QCoro::Task<std::vector<StaffUser>> {
        co_return co_await c->future(staffUsersProvider);
    };
    return sources;
}

// The document comes by value, so the seller, points and debt filled in here do not reach the
// caller's copy. With the provisional flag set, points and debt are left out, the copies drop to 1
// and another template is used.
QCoro::Task<PrintReport> printThermalReceiptReport(ProviderContainer& container, SaleDocument document,
                                                   bool provisional) {
    const PosSettings* stored = printingSettings(container);
    if (!stored) co_return PrintReport{PrintOutcome::notReady, printingSettingsNotLoadedText()};
    // Copied before the first wait, because the provider may replace its value while this
    // coroutine is suspended. The phone lookup, the choice of paper and the thermal request then
    // agree with one another.
    const PosSettings settings = *stored;
    // Taken while the container surely exists. After a wait the token is checked before the
    // container is touched again, since the reference alone cannot show that its object is gone. A
    // new wait added here needs the same check.
    const std::weak_ptr<void> alive = container.aliveToken();
    QElapsedTimer preparing;
    preparing.start();
    const std::optional<Session> session = container.read(sessionProvider).state();
    // The returned name goes to the thermal request; the sheet road is given just the document.
    const std::optional<QString> seller = co_await ensureSalesperson(salespersonSourcesOf(container), document);
    if (alive.expired()) co_return printingAbandoned();
    const QString phone = co_await printingResolvePhone(container, settings, session);
    if (alive.expired()) co_return printingAbandoned();
    // These two steps come before the split by paper size, so that sheet and thermal receipts
    // carry the same points and debt lines.
    if (!provisional) {
        co_await ensureMemberLoyaltyBalance(printingMemberPoints(container), document);
        if (alive.expired()) co_return printingAbandoned();
        co_await printingDebtBlock(container, document, session);
        if (alive.expired()) co_return printingAbandoned();
    }
    log::info(log::tag::print, QStringLiteral("receipt prep %1ms").arg(preparing.elapsed()));
    // The sheet road ends here, so the drawer setting below has an effect on thermal paper alone.
    if (isSheet(settings.paperSize)) {
        co_return co_await printingSheetInvoice(container, document, phone, SheetKind{.provisional = provisional});
    }
    ThermalReceiptRequest request = printingReceiptRequest(container, settings, session, document, phone);
    request.openDrawer = settings.openDrawer;
    request.showLoyalty = !provisional && printingPrintLoyalty(container, document);
    request.provisional = provisional;
    request.employeeName = seller;
    // Must follow printingReceiptRequest, which has set the store's normal copy count and the
    // table service flag read here: with table service the temporary template is used, without it
    // the order template.
    if (provisional) {
        request.copies = 1;
        request.templateType = request.tableService ? TemplateType::temporary : TemplateType::order;
    }
    // The optional holds the error text, so an empty one means the receipt was sent.
    const std::optional<QString> error = co_await sendThermalReceipt(request);
    if (error) co_return PrintReport{PrintOutcome::failed, *error};
    co_return PrintReport{PrintOutcome::printed, printingReceiptPrintedText(provisional)};
}

/// The bill of a document (code given first when it has none): the A4/A5
/// invoice on sheet paper, else the receipt without the drawer or debt lines.
QCoro::Task<PrintReport> printCartInvoice(ProviderContainer& container, SaleDocument& document) {
    // Checked before a code is assigned, so an empty cart does not use one up.
    if (document.details.empty()) {
        co_return PrintReport{PrintOutcome::nothingToPrint, appL10n().emptyOrderText()};
    }
    const PosSettings* stored = printingSettings(container);
    if (!stored) co_return PrintReport{PrintOutcome::notReady, printingSettingsNotLoadedText()};
    const PosSettings settings = *stored;
    const std::weak_ptr<void> alive = container.aliveToken();
    // A document that has a code keeps it, so printing again shows the same number. The document
    // is the caller's, which therefore sees the new code as well.
    if (!document.code) co_await assignInvoiceCode(container, document);
    if (alive.expired()) co_return printingAbandoned();
    // Set on the caller's document at every print that gets this far, with or without a new code.
    document.updDttm = DateTime::now();
    const std::optional<Session> session = container.read(sessionProvider).state();
    const std::optional<QString> seller = co_await ensureSalesperson(salespersonSourcesOf(container), document);
    if (alive.expired()) co_return printingAbandoned();
    const QString phone = co_await printingResolvePhone(container, settings, session);
    if (alive.expired()) co_return printingAbandoned();
    // Points are filled in for both kinds of paper, but no debt step follows as it does in
    // printThermalReceiptReport.
    co_await ensureMemberLoyaltyBalance(printingMemberPoints(container), document);
    if (alive.expired()) co_return printingAbandoned();
    // No kind is given, so the sheet is the ordinary invoice with the store's copy count and,
    // where it applies, the points.
    if (isSheet(settings.paperSize)) co_return co_await printingSheetInvoice(container, document, phone);
    ThermalReceiptRequest request = printingReceiptRequest(container, settings, session, document, phone);
    request.showLoyalty = printingPrintLoyalty(container, document);
    request.employeeName = seller;
    const std::optional<QString> error = co_await sendThermalReceipt(request);
    if (error) co_return PrintReport{PrintOutcome::failed, *error};
    co_return PrintReport{PrintOutcome::printed, printingInvoicePrintedText(document)};
}

// Gives the text to show the cashier, or nullopt when there is nothing to say. Success and failure
// both come back as text, so the caller cannot tell them apart by the optional.
QCoro::Task<std::optional<QString>> printAfterPaymentIfNeeded(ProviderContainer& container,
                                                              std::optional<ReceiptChoice> choice, SaleDocument& paid) {
    const PosSettings* settings = printingSettings(container);
    // The facts are worked out here, before anything waits, so the settings pointer is not needed
    // inside the step.
    const ReceiptPrintFacts facts = receiptPrintFacts(settings, choice, paid);
    // The step owns this copy, so printing leaves the caller's paid document unchanged.
    const SaleDocument printed = paid;
    // Named as the parameter's type: g++ 12 destroys a temporary converted
    // to a coroutine's parameter inside a co_await expression twice.
    const std::function<QCoro::Task<std::optional<QString>>()> step =
        keepClosureAlive([c = &container, facts, printed]() -> QCoro::Task<std::optional<QString>> {
            switch (receiptPrintRoute(facts)) {
                case ReceiptPrintRoute::skip:
                    co_return std::nullopt;
                case ReceiptPrintRoute::settingsNotLoaded:
                    co_return printerSettingsNotLoadedText(appL10n().language());
                case ReceiptPrintRoute::sheet: {
                    // The captured document is const inside the lambda, while printCartInvoice
                    // writes a code and a time into what it gets, so it needs a copy of its own.
                    SaleDocument bill = printed;
                    const PrintReport report = co_await printCartInvoice(*c, bill);
                    // A closed print dialog printed nothing: nothing to say.
                    if (report.outcome == PrintOutcome::cancelled) co_return std::nullopt;
                    co_return report.message;
                }
                case ReceiptPrintRoute::thermal:
                    break;
            }
            // This result is not looked at: the receipt is printed whether or not the slip was.
            co_await printingPrepaidSlip(*c, printed);
            // The provisional flag is left at its default, which gives the full receipt with the
            // drawer setting, points and debt.
            const PrintReport report = co_await printThermalReceiptReport(*c, printed);
            if (report.outcome == PrintOutcome::cancelled) co_return std::nullopt;
            co_return report.message;
        });
    co_return co_await runPrintStep(step, appL10n().language(), QStringLiteral("receipt"));
}

// Takes the same road as a thermal receipt after payment, without the prepaid card slip and
// without the decision whether to print.
QCoro::Task<PrintReport> printTableReceipt(ProviderContainer& container, SaleDocument invoice) {
    co_return co_await printThermalReceiptReport(container, std::move(invoice));
}

// The true makes it provisional: a single copy without points or debt lines.
QCoro::Task<PrintReport> printTableProvisionalBill(ProviderContainer& container, SaleDocument order) {
    co_return co_await printThermalReceiptReport(container, std::move(order), true);
}

// The flag explicitPrint separates a print the user asked for from one that merely follows another
// step. The first reports what stops it; the second stays silent when the settings or the printer
// are not set up.
QCoro::Task<std::optional<QString>> printOrderDepositSlip(ProviderContainer& container, SaleDocument& document,
                                                          bool explicitPrint) {
    const PosSettings* stored = printingSettings(container);
    if (!stored) {
        if (!explicitPrint) co_return std::nullopt;
        co_return printingSettingsNotLoadedText();
    }
    const PosSettings settings = *stored;
    // Applies to thermal paper, where a shop without a receipt printer should not see an error
    // after every order. Sheet paper and explicit prints go on, and their outcome is reported.
    if (!explicitPrint && !isSheet(settings.paperSize) && !EscPosOutput::isConfigured(receiptPrinterTarget(settings))) {
        co_return std::nullopt;
    }
    // What is still owed after the deposit: 500 with 200 paid gives 300, while 600 paid would give
    // -100 and is raised to 0. It is written to the caller's document and must come before the
    // request copies it.
    document.loanAmount = document.amount - document.payAmount;
    if (document.loanAmount < Decimal()) document.loanAmount = Decimal();
    const std::optional<Session> session = container.read(sessionProvider).state();
    const std::optional<QString> seller = co_await ensureSalesperson(salespersonSourcesOf(container), document);
    const QString phone = co_await printingResolvePhone(container, settings, session);
    if (isSheet(settings.paperSize)) {
        const PrintReport report =
            co_await printingSheetInvoice(container, document, phone, SheetKind{.depositSlip = true});
        // Closing the print dialog is the user's own choice, so it yields no message.
        if (report.outcome == PrintOutcome::cancelled) co_return std::nullopt;
        co_return report.message;
    }
    ThermalReceiptRequest request = printingReceiptRequest(container, settings, session, document, phone);
    request.openDrawer = settings.openDrawer;
    // A deposit slip leaves out the points, as the sheet road does through its kind.
    request.showLoyalty = false;
    // The title the print settings' preview shows for an order.
    const std::optional<SystemParams> params = loadedSystemParams(container.read(systemParamsProvider));
    // Replaces the receipt title that printingReceiptRequest took from the same parameters, so it
    // must come after that call. The localized title is handed over as the fallback.
    request.titleText = ReceiptTexts::orderTitle(
        params ? std::optional<QString>(params->orderReceiptTitle) : std::nullopt,
        appL10n().orderSlipTitle());
    request.employeeName = seller;
    request.templateType = TemplateType::order;
    request.depositSlip = true;
    // Copies stay at the store's count here, since just provisional bills are cut to one.
    const std::optional<QString> error = co_await sendThermalReceipt(request);
    if (error) co_return *error;
    co_return pickText(QStringLiteral("Đã in phiếu đặt hàng"), QStringLiteral("Order slip printed"),
                       QStringLiteral("Bon de commande imprimé"));
}

}  // namespace vyk
