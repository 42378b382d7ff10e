#include "application/restaurant/restaurant_screen_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "application/restaurant/restaurant_texts.h"
#include "application/restaurant/save_chain.h"
#include "core/money_format.h"
#include "core/sync_error_message.h"
#include "data/sync/sync_events.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/payment/payment_assembler.h"
#include "domain/payment/payment_refusal.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "hardware/printer/kitchen_print_service.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace texts = restaurant_texts;

namespace {

const QString kSale = QStringLiteral("sale");

bool isOpen(const SaleDocument& order) {
    return order.dispStatus == QStringLiteral("OPEN");
}

/// An order opened on this screen whose first save has not happened: the
/// store has nothing of it, which says nothing about another terminal.
bool isTableOrderNeverStored(const SaleDocument& order) {
    return order.version == 0;
}

bool routes(const ProductPrinter& row, const SaleLine& line) {
    return row.dispStatus == QStringLiteral("1") && row.productId == line.productId;
}

/// Copies the kitchen marks written on `printed` into `order` (the same order,
/// possibly edited meanwhile): sent lines take their printed quantity, sent
/// cancellations leave.
void copyKitchenMarks(SaleDocument& order, const SaleDocument& printed) {
    for (auto& line : order.details) {
        for (const auto& done : printed.details) {
            if (done.id == line.id) line.printedQuantity = std::min(done.printedQuantity, line.quantity);
        }
    }
    std::erase_if(order.kitchenCancelled, [&](const SaleLine& cancelled) {
        return std::none_of(printed.kitchenCancelled.begin(), printed.kitchenCancelled.end(),
                            [&](const SaleLine& still) { return still.id == cancelled.id; });
    });
}

void applyCustomer(SaleDocument& order, const CurrentSale::CustomerChoice& customer) {
    order.customerId = customer.customerId;
    order.customerCategoryId = customer.customerCategoryId;
    order.customerName = customer.customerName;
    order.customerCode = customer.customerCode;
    order.customerPhone = customer.customerPhone;
    order.customerAddress = customer.customerAddress;
    order.isDefaultCustomer = customer.isDefault;
}

void applyTicket(SaleDocument& order, const NewTicketResult& ticket) {
    applyCustomer(order, ticket.customer);
    order.numOfGuest = ticket.numOfGuest;
}

/// The assembler's refusals in the current language (its own are Vietnamese).
PaymentOptions restaurantPaymentOptions() {
    TextLanguage language = TextLanguage::vietnamese;
    switch (appL10n().language()) {
        case AppLanguage::En:
            language = TextLanguage::english;
            break;
        case AppLanguage::Fr:
            language = TextLanguage::french;
            break;
        case AppLanguage::Vi:
            break;
    }
    PaymentOptions options;
    options.texts = [language](PaymentRefusal refusal) { return paymentRefusalText(refusal, language); };
    return options;
}

/// The store hands back the invoice as its JSON carries it; what the pay road
/// holds outside the JSON (the paid QR intent to claim and auto-print on, the
/// prepaid balance for the card slip, the member's points) comes from the
/// document that was paid.
void carryPayRoadFields(const SaleDocument& paid, SaleDocument& stored) {
    if (paid.paidQrIntentId) stored.paidQrIntentId = paid.paidQrIntentId;
    if (paid.prepaidBalanceAfter) stored.prepaidBalanceAfter = paid.prepaidBalanceAfter;
    if (paid.memberCurrentPoints && !stored.memberCurrentPoints) stored.memberCurrentPoints = paid.memberCurrentPoints;
}

}  // namespace

RestaurantScreenState::RestaurantScreenState(Dependencies dependencies, RestaurantHost& host, QObject* parent)
    : QObject(parent), _deps(std::move(dependencies)), _host(host), _chain(std::make_shared<SaveChain>()) {
    _ownWrites->onIdle = [this] {
        if (auto held = std::exchange(_occupiedHeldBack, std::nullopt)) occupiedTablesChanged(*held);
    };
}

RestaurantScreenState::~RestaurantScreenState() {
    _ownWrites->onIdle = nullptr;
    *_alive = false;
    _orphan->serial = _serial;
    _orphan->order = _order;
    for (auto& teardown : _teardown) teardown();
}

std::optional<DateTime> RestaurantScreenState::bookedAtOf(const SaleDocument& order) const {
    if (order.checkinDate && *order.checkinDate > now()) return order.checkinDate;
    return std::nullopt;
}

bool RestaurantScreenState::servingOrder() const {
    return _order && !bookedAtOf(*_order);
}

std::optional<Decimal> RestaurantScreenState::pendingKitchen() const {
    return KitchenPrintService::pendingTotal(_order ? &*_order : nullptr);
}

bool RestaurantScreenState::same(std::uint64_t serial) const {
    return _host.isShown() && serial == _serial && _order;
}

void RestaurantScreenState::replaceOrder(std::optional<DiningTable> table, std::optional<SaleDocument> order) {
    _table = std::move(table);
    // The store's copy has no paid intent (it lives outside the JSON): a
    // transfer already paid for this order stays with it.
    if (order && _order && order->id == _order->id && !order->paidQrIntentId) {
        order->paidQrIntentId = _order->paidQrIntentId;
    }
    _order = std::move(order);
    ++_serial;
    emit changed();
}

// ---- saving ----

void RestaurantScreenState::mutate(const std::function<void(SaleDocument&)>& change) {
    if (!_order) return;
    change(*_order);
    emit changed();
    persist();  // not awaited: the chain stores it in its turn
}

QCoro::Task<void> RestaurantScreenState::persist() {
    if (!_order || !isOpen(*_order)) co_return;
    const std::uint64_t serial = _serial;
    const auto alive = _alive;
    SaveChain::Step step = [this, serial, alive, orphan = _orphan,
                            controller = this->controller()]() -> QCoro::Task<void> {
        if (*alive) {
            co_await persistNow(serial);
        } else {
            co_await persistOrphan(orphan, serial, controller);
        }
    };
    auto completion = _chain->push(std::move(step));
    co_await SaveChain::wait(std::move(completion));
}

QCoro::Task<void> RestaurantScreenState::waitForSaves() {
    co_await _chain->idle();
}

QCoro::Task<void> RestaurantScreenState::persistNow(std::uint64_t serial) {
    // The order was replaced or cleared since: its edits went with it.
    if (serial != _serial || !_order || !isOpen(*_order)) co_return;
    const auto alive = _alive;
    const auto orphan = _orphan;
    const auto controller = this->controller();
    std::optional<SaleDocument> stored;
    std::optional<OrderConflict> conflict;
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    try {
        stored = co_await controller->save(*_order);
    } catch (const OrderConflict& refused) {
        conflict = refused;
    } catch (const std::exception& error) {
        log::warn(kSale, QStringLiteral("table order persist failed"), describeError(error));
        if (*alive) _unsaved = true;
        co_return;
    }
    if (!*alive) {
        // The screen went meanwhile: later saves of its order start from here.
        if (stored && orphan->serial == serial && orphan->order) orphan->order->version = stored->version;
        co_return;
    }
    _unsaved = false;
    if (conflict) {
        log::warn(kSale, QStringLiteral("table order conflict on persist"), conflict->text());
        adoptConflict(serial, *conflict);
        co_return;
    }
    // What the store filled in; edits made while it saved stay.
    if (serial == _serial && _order && stored) {
        // A stored version alone shows nowhere: the panel and the screen
        // repaint only when the code or the ids they show came back new.
        const bool shown = _order->code != stored->code || _order->posToken != stored->posToken ||
                           (stored->remoteId && _order->remoteId != stored->remoteId);
        _order->version = stored->version;
        _order->code = stored->code;
        _order->posToken = stored->posToken;
        if (stored->remoteId) _order->remoteId = stored->remoteId;
        if (shown) emit changed();
    }
}

QCoro::Task<void> RestaurantScreenState::persistOrphan(std::shared_ptr<Orphan> orphan, std::uint64_t serial,
                                                       std::shared_ptr<RestaurantController> controller) {
    if (orphan->serial != serial || !orphan->order || !isOpen(*orphan->order) || !controller) co_return;
    try {
        const SaleDocument stored = co_await controller->save(*orphan->order);
        orphan->order->version = stored.version;
        orphan->order->code = stored.code;
    } catch (const std::exception& error) {
        log::warn(kSale, QStringLiteral("table order persist failed"), describeError(error));
    }
}

void RestaurantScreenState::setMapExpanded(bool expanded) {
    if (_mapExpanded == expanded) return;
    _mapExpanded = expanded;
    emit changed();
}

void RestaurantScreenState::markServing() {
    const DateTime at = now();
    mutate([at](SaleDocument& order) { order.checkinDate = at; });
}

// ---- adopting ----

void RestaurantScreenState::adoptCurrent(std::uint64_t serial, const std::optional<SaleDocument>& stored) {
    if (!_host.isShown() || serial != _serial) return;
    if (stored) {
        replaceOrder(_table, stored);
    } else {
        replaceOrder(std::nullopt, std::nullopt);
    }
}

void RestaurantScreenState::clearSelection() {
    replaceOrder(std::nullopt, std::nullopt);
}

void RestaurantScreenState::adoptConflict(std::uint64_t serial, const OrderConflict& conflict) {
    if (!_host.isShown()) return;
    if (conflict.kind() == OrderConflictKind::finalized) {
        if (serial == _serial) clearSelection();
        _host.toast(texts::paidElsewhere());
        return;
    }
    adoptCurrent(serial, conflict.order());
    _host.toast(texts::reloadedLatest());
}

QCoro::Task<bool> RestaurantScreenState::refreshOrderFromStore() {
    if (!_order) co_return false;
    const std::uint64_t serial = _serial;
    co_await _chain->idle();
    if (!same(serial)) co_return false;
    const auto alive = _alive;
    const auto controller = this->controller();
    std::optional<SaleDocument> stored;
    try {
        stored = co_await controller->current(*_order);
    } catch (const std::exception& error) {
        log::warn(kSale, QStringLiteral("table order reload failed"), describeError(error));
        co_return *alive&& same(serial);
    }
    if (!*alive || !same(serial)) co_return false;
    if (!stored) {
        // Opened here and not stored yet: there is nothing to reload.
        if (isTableOrderNeverStored(*_order)) co_return true;
        adoptCurrent(serial, std::nullopt);
        _host.toast(texts::paidElsewhere());
        co_return false;
    }
    if (stored->id != _order->id || stored->version != _order->version) {
        adoptCurrent(serial, stored);
        _host.toast(texts::reloadedLatest());
    }
    co_return _order.has_value();
}

bool RestaurantScreenState::canLiveRefresh() const {
    return _order && isOpen(*_order) && !_sending && !_unsaved && !_pointerDown && _host.isTopRoute();
}

void RestaurantScreenState::tick() {
    if (_pointerDown) {
        _pointerDown = false;
        return;
    }
    refreshQuietly();
}

QCoro::Task<void> RestaurantScreenState::refreshQuietly() {
    if (!_order || _refreshing || !canLiveRefresh()) co_return;
    _refreshing = true;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    try {
        co_await _chain->idle();
        const std::uint64_t pushed = _chain->pushed();
        if (*alive && same(serial) && canLiveRefresh()) {
            const auto controller = this->controller();
            const std::optional<SaleDocument> stored = co_await controller->current(*_order);
            if (*alive && same(serial) && _chain->pushed() == pushed && canLiveRefresh() && stored &&
                stored->id == _order->id && stored->version != _order->version) {
                adoptCurrent(serial, stored);
            }
        }
    } catch (...) {
        // The quiet refresh never reports.
    }
    if (*alive) _refreshing = false;
}

void RestaurantScreenState::occupiedTablesChanged(const std::set<QString>& occupied) {
    // The set may come from a write of this screen still on its way (the
    // database tells before the write returns): judge it once that write's
    // result is applied, never as another terminal's change.
    if (_ownWrites->busy()) {
        _occupiedHeldBack = occupied;
        _ownWrites->hold();
        return;
    }
    if (_order && !occupied.contains(_order->tableId)) reloadIfLeftElsewhere(_serial);
}

QCoro::Task<void> RestaurantScreenState::reloadIfLeftElsewhere(std::uint64_t serial) {
    // A table opened here and not stored yet is in no occupied set.
    if (!_order || !isOpen(*_order) || isTableOrderNeverStored(*_order)) co_return;
    const auto alive = _alive;
    co_await _chain->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    std::optional<SaleDocument> stored;
    try {
        stored = co_await controller->current(*_order);
    } catch (const std::exception& error) {
        log::warn(kSale, QStringLiteral("table order reload after table freed failed"), describeError(error));
        co_return;
    }
    if (!*alive || !same(serial)) co_return;
    if (!stored) {
        clearSelection();
        _host.toast(texts::paidElsewhere());
    } else if (stored->id != _order->id || stored->version != _order->version) {
        adoptCurrent(serial, stored);
    }
}

QCoro::Task<void> RestaurantScreenState::selectTable(DiningTable table, QString areaName,
                                                     std::optional<NewTicketResult> ticket) {
    const auto alive = _alive;
    co_await _chain->idle();
    if (!*alive) co_return;
    if (_unsaved) {
        _unsaved = false;
        co_await persist();
        if (!*alive) co_return;
        if (_unsaved) {
            // The edits would be dropped with the old order: stay on it.
            _host.toast(texts::notSavedYet());
            co_return;
        }
    }
    const auto controller = this->controller();
    OwnWrites::Scope ownWrite;
    SaleDocument order;
    try {
        order = co_await controller->loadOrCreate(table, areaName);
    } catch (const LanServerUnreachable& error) {
        log::warn(log::tag::lan, QStringLiteral("open table: LAN server unreachable"), error.causeText());
        if (*alive) _host.toast(texts::lanUnreachable(error.host()));
        co_return;
    }
    if (!*alive) co_return;
    // A ticket opens a new order; an order stored meanwhile is shown as stored.
    if (ticket && order.version == 0) {
        applyTicket(order, *ticket);
        order.checkinDate = ticket->bookedAt ? ticket->bookedAt : std::optional(now());
        std::optional<OrderConflict> conflict;
        ownWrite = _ownWrites->begin();
        try {
            order = co_await controller->save(order);
        } catch (const LanServerUnreachable& error) {
            log::warn(log::tag::lan, QStringLiteral("new table order: LAN server unreachable"), error.causeText());
            if (*alive) _host.toast(texts::lanUnreachable(error.host()));
            co_return;
        } catch (const OrderConflict& refused) {
            conflict = refused;
        }
        if (!*alive) co_return;
        if (conflict) {
            log::warn(kSale, QStringLiteral("table order conflict on open"), conflict->text());
            if (!conflict->order() || !_host.isShown()) co_return;
            order = *conflict->order();
            _host.toast(texts::reloadedLatest());
        }
    }
    if (!_host.isShown()) co_return;
    _unlockedOrderId.reset();
    _unlockedLineIds.clear();
    _mapExpanded = false;
    replaceOrder(table, std::move(order));
}

void RestaurantScreenState::editTicket(const NewTicketResult& ticket) {
    if (!_order) return;
    const bool booked = bookedAtOf(*_order).has_value();
    const DateTime at = now();
    mutate([&](SaleDocument& order) {
        applyTicket(order, ticket);
        if (booked) order.checkinDate = ticket.bookedAt ? ticket.bookedAt : std::optional(at);
    });
}

void RestaurantScreenState::orderCodeAdopted(const OrderCodeAdopted& event) {
    if (!_order || _order->id != event.entityId) return;
    _order->remoteId = event.remoteId;
    if (event.code && !event.code->isEmpty()) _order->code = event.code;
    emit changed();
}

void RestaurantScreenState::syncRejected(const SyncRejected& event) {
    if (event.syncType != QStringLiteral("OrderCancel") || !_host.isShown()) return;
    const QString code = event.orderCode.value_or(event.entityId);
    _host.showMessage(texts::orderNotCancelledTitle(),
                      texts::orderNotCancelled(code, syncErrorMessage(std::optional(event.message))));
}

// ---- kitchen ----

QCoro::Task<void> RestaurantScreenState::sendToKitchen() {
    if (!_order || _sending) co_return;
    const auto alive = _alive;
    const bool ready = co_await refreshOrderFromStore();
    if (!*alive || !ready) co_return;
    const std::uint64_t serial = _serial;
    _sending = true;
    emit changed();
    SaleDocument printing = *_order;
    std::exception_ptr failure;
    std::pair<QString, bool> outcome;
    try {
        outcome = co_await printKitchenChanges(printing);
        if (*alive && outcome.second && serial == _serial && _order) {
            copyKitchenMarks(*_order, printing);
            emit changed();
            co_await persist();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (!failure) _host.toast(outcome.first);
    _sending = false;
    emit changed();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<std::pair<QString, bool>> RestaurantScreenState::printKitchenChanges(SaleDocument& order) {
    const auto params = _deps.params();
    if (!params || !params->printKitchen) {
        const auto settings = _deps.settings();
        if (!settings) co_return std::pair(texts::settingsNotLoaded(), false);
        const KitchenSendResult sent = co_await KitchenPrintService::sendDirect(order, *settings);
        const QString failures = sent.failures.join(QStringLiteral("; "));
        if (sent.count == 0 && sent.failures.isEmpty()) co_return std::pair(texts::nothingToSend(), false);
        if (sent.failures.isEmpty()) {
            co_return std::pair(sent.count == 1 ? texts::ticketSent() : texts::sentTickets(sent.count), true);
        }
        if (sent.count == 0) co_return std::pair(texts::couldNotSend(failures), false);
        co_return std::pair(texts::sentWithErrors(sent.count, failures), true);
    }

    const std::vector<ProductPrinter> all = co_await _deps.productPrinters();
    const std::set<QString> disabled = _deps.disabledPrinters();
    std::vector<ProductPrinter> active;
    std::vector<ProductPrinter> enabled;
    for (const auto& row : all) {
        if (row.dispStatus != QStringLiteral("1")) continue;
        active.push_back(row);
        if (!disabled.contains(row.printerId)) enabled.push_back(row);
    }
    // Changes whose only printers are switched off here wait for them.
    int held = 0;
    for (const KitchenChange& change : KitchenPrintService::pendingChanges(order)) {
        const auto routedBy = [&](const std::vector<ProductPrinter>& rows) {
            return std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return routes(row, change.line); });
        };
        if (routedBy(active) && !routedBy(enabled)) ++held;
    }
    const auto withHeld = [held](QString message) {
        if (held > 0) message += QStringLiteral("; ") + texts::heldForDisabled(held);
        return message;
    };

    std::vector<KitchenTicket> tickets = KitchenPrintService::buildTickets(order, enabled);
    const int unrouted = all.empty() ? 0 : KitchenPrintService::markUnroutedSent(order, active);
    if (tickets.empty()) {
        if (unrouted > 0) co_return std::pair(withHeld(texts::notAssigned(unrouted)), true);
        const int pending = static_cast<int>(KitchenPrintService::pendingChanges(order).size()) - held;
        if (pending <= 0 && held == 0) co_return std::pair(texts::nothingToSend(), false);
        if (pending <= 0) co_return std::pair(texts::heldForDisabled(held), false);
        co_return std::pair(withHeld(texts::notAssigned(pending)), false);
    }
    const int copies = static_cast<int>(params->kitchenPrintNumber);
    const KitchenSendResult sent = co_await KitchenPrintService::sendAll(order, std::move(tickets), copies);
    const bool changed = sent.count > 0 || unrouted > 0;
    if (sent.failures.isEmpty()) co_return std::pair(withHeld(texts::sentTickets(sent.count)), changed);
    co_return std::pair(withHeld(texts::sentWithErrors(sent.count, sent.failures.join(QStringLiteral("; ")))), changed);
}

// ---- paying ----

bool RestaurantScreenState::canPayHere() const {
    const auto settings = _deps.settings();
    const bool client = settings && settings->lanMode == LanMode::client;
    const auto params = _deps.params();
    return canPayOnThisDevice(params.value_or(SystemParams{}), client);
}

bool RestaurantScreenState::canPrintProvisionalHere() const {
    const auto settings = _deps.settings();
    const bool client = settings && settings->lanMode == LanMode::client;
    const SystemParams params = _deps.params().value_or(SystemParams{});
    return canPrintProvisional(_deps.viewer(), params) && canPrintProvisionalOnThisDevice(params, client);
}

bool RestaurantScreenState::isProvisionalPrinted(const SaleDocument& order) const {
    return order.provisionalPrintedAt.has_value() || _deps.printedTables().contains(order.tableId);
}

QCoro::Task<bool> RestaurantScreenState::passPayGuards(SaleDocument& document, bool selectedOrder,
                                                       std::uint64_t serial) {
    const auto alive = _alive;
    const bool shiftOpen = co_await _host.ensureWorkSessionOpen();
    if (!shiftOpen || !*alive || !same(serial)) co_return false;
    const bool stocked = co_await _host.ensureStockForPay(document);
    if (!stocked || !*alive || !same(serial)) co_return false;
    const bool rulesPassed = co_await passInvoiceRules(document, selectedOrder, serial);
    co_return rulesPassed&&* alive&& same(serial);
}

QCoro::Task<bool> RestaurantScreenState::passInvoiceRules(SaleDocument& document, bool selectedOrder,
                                                          std::uint64_t serial) {
    const auto alive = _alive;
    std::function<void()> changed = [this, &document, selectedOrder, serial, alive] {
        if (!*alive) return;
        if (selectedOrder && serial == _serial && _order) {
            const SaleDocument edited = document;
            mutate([&edited](SaleDocument& order) { order = edited; });
        } else {
            emit this->changed();
        }
    };
    std::function<QCoro::Task<bool>()> pickCustomer = [this, &document, changed, alive]() -> QCoro::Task<bool> {
        const std::optional<PickedCustomer> picked = co_await _host.showCustomerPicker();
        if (!*alive || !picked || !_host.isShown()) co_return false;
        const QString walkIn = _deps.walkInCustomerId ? _deps.walkInCustomerId() : QString();
        PickedCustomer customer = *picked;
        customer.isDefault = customer.isDefault || (!walkIn.isEmpty() && walkIn == customer.customerId);
        applyCustomer(document, customer);
        // As in the cart: prices, promotion and wholesale follow the customer.
        if (_deps.repriceForCustomer) _deps.repriceForCustomer(document);
        changed();
        co_return true;
    };
    co_return co_await _host.runInvoiceRuleGate(document, changed, pickCustomer);
}

QCoro::Task<std::optional<PaymentOutcome>> RestaurantScreenState::collectPayment(
    SaleDocument& document, std::uint64_t serial, std::optional<PaymentMethod> presetMethod) {
    const auto alive = _alive;
    const auto still = [this, alive, serial] { return *alive && same(serial); };
    std::optional<PaymentOutcome> payment = co_await _host.showPaymentDialog(document, presetMethod);
    if (!payment || !still()) co_return std::nullopt;
    if (payment->memberPoints) document.memberCurrentPoints = payment->memberPoints;
    if (payment->prepaidBalance) document.prepaidBalanceAfter = payment->prepaidBalance;
    // Assembly and the debt limit first: no transfer is asked for a payment
    // that would then be refused.
    const PaymentResult assembled = PaymentAssembler::apply(document, payment->input, restaurantPaymentOptions());
    if (!assembled.ok) {
        _host.toast(assembled.message.value_or(QString()));
        co_return std::nullopt;
    }
    const std::optional<QString> loanError = co_await _host.loanLimitError(document);
    if (!still()) co_return std::nullopt;
    if (loanError) {
        _host.toast(*loanError);
        co_return std::nullopt;
    }
    if (payment->input.bank > Decimal()) {
        if (!document.code) document.code = QStringLiteral("DH") + document.id;
        const bool transferred = co_await _host.showBankQrDialog(document, payment->input.bank);
        if (!transferred || !still()) co_return std::nullopt;
    }
    co_return payment;
}

QCoro::Task<void> RestaurantScreenState::printInvoiceReceipt(const SaleDocument& invoice,
                                                             std::optional<ReceiptChoice> choice) {
    const auto settings = _deps.settings();
    if (!settings) co_return;
    const bool byQr = choice != ReceiptChoice::print && settings->autoPrintOnQrPaid && invoice.paidQrIntentId;
    if (choice != ReceiptChoice::print && !byQr) co_return;
    const auto alive = _alive;
    const RestaurantPrintReport report = co_await _host.printReceipt(invoice);
    if (*alive && !report.printed && !report.cancelled && _host.isShown()) _host.toast(report.message);
}

QCoro::Task<void> RestaurantScreenState::afterPaid(SaleDocument invoice, std::optional<ReceiptChoice> choice,
                                                   QString paidText) {
    const auto alive = _alive;
    // The sale is stored: whatever fails now is shown as itself.
    const auto report = [this, alive](const std::exception& error) {
        if (*alive && _host.isShown()) _host.toast(describeError(error));
    };
    std::optional<QString> rejection;
    try {
        rejection = co_await _host.adoptServerInvoiceCode(invoice);
    } catch (const std::exception& error) {
        log::warn(kSale, QStringLiteral("invoice verdict failed after table payment"), describeError(error));
        report(error);
    }
    if (!*alive) co_return;
    if (!rejection) {
        try {
            co_await printInvoiceReceipt(invoice, choice);
        } catch (const std::exception& error) {
            report(error);
        }
    }
    try {
        _host.claimPaymentQrIfAny(invoice);
    } catch (const std::exception& error) {
        report(error);
    }
    if (!*alive || !_host.isShown()) co_return;
    if (rejection) {
        _host.showInvoiceRejected(*rejection, invoice);
    } else {
        _host.toast(paidText);
    }
}

QCoro::Task<bool> RestaurantScreenState::runPayingWrite(std::function<QCoro::Task<void>()> write, std::uint64_t serial,
                                                        QString walkInLog, QString conflictLog) {
    const auto alive = _alive;
    std::optional<OrderConflict> conflict;
    try {
        co_await write();
    } catch (const WalkInLoanRejected& refused) {
        log::warn(kSale, walkInLog);
        if (*alive) _host.toast(texts::walkInLoan(fmtMoney(refused.loanAmount())));
        co_return false;
    } catch (const OrderConflict& refused) {
        conflict = refused;
    } catch (const std::exception& error) {
        // Nothing was stored: the table keeps its order, and no exception
        // leaves the pay flow.
        log::error(kSale, QStringLiteral("table payment not saved"), describeError(error));
        if (*alive && _host.isShown()) _host.toast(texts::paymentNotSaved(describeError(error)));
        co_return false;
    }
    if (!*alive) co_return false;
    if (conflict) {
        log::error(kSale, conflictLog, conflict->text());
        adoptConflict(serial, *conflict);
        co_return false;
    }
    co_return true;
}

void RestaurantScreenState::keepPaidIntent(std::uint64_t serial, const SaleDocument& paying) {
    // The transfer is paid: Pay again must find it, not ask for a second one.
    if (!paying.paidQrIntentId || !*_alive || !same(serial) || !_order) return;
    _order->paidQrIntentId = paying.paidQrIntentId;
}

QCoro::Task<void> RestaurantScreenState::pay(std::optional<PaymentMethod> presetMethod) {
    if (!_order) co_return;
    const auto alive = _alive;
    const bool sellAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.sell"));
    if (!*alive || !sellAllowed) co_return;
    if (!canPayHere()) {
        _host.toast(texts::notAuthorized());
        co_return;
    }
    const bool ready = co_await refreshOrderFromStore();
    if (!*alive || !ready) co_return;
    const std::uint64_t serial = _serial;
    if (_order->details.empty() || !_host.isShown()) co_return;
    SaleDocument checked = *_order;
    const bool guardsPassed = co_await passPayGuards(checked, true, serial);
    if (!guardsPassed || !*alive || !same(serial)) co_return;

    SaleDocument paying = *_order;
    const std::optional<PaymentOutcome> payment = co_await collectPayment(paying, serial, presetMethod);
    if (!payment || !*alive || !same(serial)) co_return;

    const auto controller = this->controller();
    std::optional<SaleDocument> invoice;
    std::function<QCoro::Task<void>()> finalize = [&]() -> QCoro::Task<void> {
        invoice = co_await controller->finalizePaid(paying);
        carryPayRoadFields(paying, *invoice);
    };
    OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool paid = co_await runPayingWrite(finalize, serial, QStringLiteral("table payment blocked: walk-in loan"),
                                              QStringLiteral("table order conflict on payment"));
    if (!paid) keepPaidIntent(serial, paying);
    if (!paid || !*alive) co_return;
    if (serial == _serial) clearSelection();
    ownWrite.release();
    co_await afterPaid(*invoice, payment->printChoice, texts::paid(fmtMoney(invoice->amount)));
}

QCoro::Task<void> RestaurantScreenState::printProvisional(SaleDocument order, bool tableOrder) {
    if (!canPrintProvisionalHere()) {
        _host.toast(texts::notAuthorized());
        co_return;
    }
    if (order.details.empty()) {
        _host.toast(texts::nothingOrdered());
        co_return;
    }
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const RestaurantPrintReport report = co_await _host.printProvisionalBill(order);
    if (!*alive || report.cancelled) co_return;
    if (tableOrder && !order.tableId.isEmpty() && serial == _serial && _order && _order->id == order.id) {
        // Stamped through the save chain, behind the edits queued before it.
        _unlockedOrderId.reset();
        const DateTime printedAt = now();
        mutate([printedAt](SaleDocument& document) { document.provisionalPrintedAt = printedAt; });
        co_await _chain->idle();
        if (!*alive) co_return;
    }
    if (_host.isShown()) _host.toast(report.message);
}

// ---- cancelling ----

QCoro::Task<bool> RestaurantScreenState::passTableOrderGate(TableOrderEditAccess access, QString orderId,
                                                            QString deniedText) {
    const auto alive = _alive;
    const StoreDeleteRules rules = _deps.deleteRules();
    switch (access) {
        case TableOrderEditAccess::allowed:
            co_return true;
        case TableOrderEditAccess::needsPassword: {
            if (_unlockedOrderId == orderId) co_return true;
            std::function<bool(const QString&)> check = [rules](const QString& typed) {
                return rules.matchesPayingInvoicePassword(typed);
            };
            const bool accepted = co_await _host.unlock(check);
            if (!*alive) co_return false;
            if (accepted) _unlockedOrderId = orderId;
            co_return accepted&& _host.isShown();
        }
        case TableOrderEditAccess::needsOrderPassword: {
            std::function<bool(const QString&)> check = [rules](const QString& typed) {
                return rules.matchesSellDeleteOrderPassword(typed);
            };
            const bool accepted = co_await _host.unlock(check);
            co_return *alive&& accepted&& _host.isShown();
        }
        case TableOrderEditAccess::denied:
            break;
    }
    _host.toast(rules.known ? deniedText : deleteRulesUnknownText());
    co_return false;
}

QCoro::Task<void> RestaurantScreenState::cancelOrder() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const bool voidAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.void_draft"));
    if (!voidAllowed || !*alive || !same(serial)) co_return;
    const bool sentToKitchen = std::any_of(_order->details.begin(), _order->details.end(),
                                           [](const SaleLine& line) { return line.printedQuantity > Decimal(); });
    const LookupViewer viewer = _deps.viewer();
    const TableOrderEditAccess access = cancelTableOrderAccess(viewer, sentToKitchen, _deps.deleteRules(),
                                                               isProvisionalPrinted(*_order), _deps.canVoidOrder());
    const QString denied = !viewer.userType.isEmpty() ? texts::notAuthorized() : texts::voidNeedsManager();
    const bool passed = co_await passTableOrderGate(access, _order->id, denied);
    if (!passed || !*alive || !same(serial)) co_return;
    const bool confirmed = co_await _host.confirm(texts::cancelTitle(), texts::no(), texts::cancelOrder());
    if (!confirmed || !*alive || !same(serial)) co_return;
    const bool ready = co_await refreshOrderFromStore();
    if (!ready || !*alive) co_return;
    const std::uint64_t current = _serial;

    // The cancellations print from a copy: the order stays as it is until
    // the store removed it.
    SaleDocument cancelling = *_order;
    const bool anyPrinted = std::any_of(cancelling.details.begin(), cancelling.details.end(),
                                        [](const SaleLine& line) { return line.printedQuantity > Decimal(); });
    if (anyPrinted || !cancelling.kitchenCancelled.empty()) {
        for (const SaleLine& line : cancelling.details) {
            if (line.printedQuantity > Decimal()) cancelling.kitchenCancelled.push_back(line);
        }
        cancelling.details.clear();
        _sending = true;
        emit changed();
        std::exception_ptr failure;
        try {
            const std::pair<QString, bool> printed = co_await printKitchenChanges(cancelling);
            if (*alive && _host.isShown()) _host.toast(printed.first);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!*alive) co_return;
        _sending = false;
        emit changed();
        if (failure) std::rethrow_exception(failure);
    }
    const auto controller = this->controller();
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    co_await controller->cancel(cancelling);
    if (*alive && _host.isShown() && current == _serial) clearSelection();
}

// ---- tables ----

bool RestaurantScreenState::selectable(const DiningTable& table, const std::optional<QString>& currentTableId,
                                       const std::optional<QString>& excludeTableId, bool allowOccupied,
                                       bool occupiedOnly, const std::set<QString>& occupied) {
    if (currentTableId && table.tableId == *currentTableId) return false;
    if (excludeTableId && table.tableId == *excludeTableId) return false;
    const bool isOccupied = occupied.contains(table.tableId);
    if (occupiedOnly) return isOccupied;
    return allowOccupied || !isOccupied;
}

QCoro::Task<std::optional<RestaurantScreenState::PickedTable>> RestaurantScreenState::pickTable(
    QString title, QString confirmLabel, bool allowOccupied, std::optional<QString> excludeTableId, bool occupiedOnly) {
    const std::vector<DiningTable> tables = _deps.tables();
    const std::vector<Area> areas = _deps.areas();
    const std::set<QString> occupied = _deps.occupiedTables();
    const std::optional<QString> current = _table ? std::optional(_table->tableId) : std::nullopt;
    TablePickRequest request{.title = title, .confirmLabel = confirmLabel, .tables = {}, .occupiedIds = {}};
    for (const auto& table : tables) {
        if (selectable(table, current, excludeTableId, allowOccupied, occupiedOnly, occupied)) {
            request.tables.push_back(table);
        }
    }
    request.occupiedIds.assign(occupied.begin(), occupied.end());
    request.areas = areas;
    if (request.tables.empty()) {
        _host.toast(texts::noSuitableTable());
        co_return std::nullopt;
    }
    const std::optional<DiningTable> chosen = co_await _host.pickTable(std::move(request));
    if (!chosen) co_return std::nullopt;
    QString areaName;
    for (const auto& area : areas) {
        if (area.areaId == chosen->areaId) {
            areaName = area.areaName;
            break;
        }
    }
    co_return PickedTable{*chosen, areaName};
}

QCoro::Task<bool> RestaurantScreenState::runTableWrite(std::function<QCoro::Task<void>()> write, std::uint64_t serial,
                                                       QString logText, QString tableName) {
    const auto alive = _alive;
    std::optional<OrderConflict> conflict;
    try {
        co_await write();
    } catch (const OrderConflict& refused) {
        conflict = refused;
    }
    if (!*alive) co_return false;
    if (!conflict) co_return true;
    log::warn(kSale, logText, conflict->text());
    if (conflict->kind() == OrderConflictKind::tableTaken) {
        // The order keeps its table; the target was taken meanwhile.
        if (_host.isShown()) _host.toast(texts::tableTaken(tableName));
    } else {
        adoptConflict(serial, *conflict);
    }
    co_return false;
}

QCoro::Task<void> RestaurantScreenState::moveTable() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::changeToTable(), texts::change(), false, std::nullopt, false);
    if (!picked || !*alive || !same(serial)) co_return;
    co_await _chain->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    std::optional<SaleDocument> moved;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        moved = co_await controller->moveTable(*_order, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on move table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!same(serial)) co_return;
    _mapExpanded = false;
    replaceOrder(picked->table, std::move(moved));
    _host.toast(texts::movedTo(picked->table.tableName));
}

QCoro::Task<void> RestaurantScreenState::mergeTable() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::whichTableToJoin(), texts::join(), true, _order->tableId, true);
    if (!picked || !*alive || !same(serial)) co_return;
    co_await _chain->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    std::optional<SaleDocument> merged;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        merged = co_await controller->mergeFromTable(*_order, picked->table.tableId);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on merge table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!_host.isShown()) co_return;
    if (!merged) {
        _host.toast(texts::noOrderToJoin(picked->table.tableName));
        co_return;
    }
    if (serial == _serial) replaceOrder(_table, std::move(merged));
    _host.toast(texts::joined(picked->table.tableName));
}

QCoro::Task<void> RestaurantScreenState::splitTable() {
    if (!_order) co_return;
    if (_order->details.empty()) {
        _host.toast(texts::nothingOrdered());
        co_return;
    }
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<std::vector<LinePick>> picks =
        co_await _host.pickSplitQuantities(*_order, texts::pickItemsToMove(), texts::splitMove());
    if (!picks || picks->empty() || !*alive || !same(serial)) co_return;
    const std::optional<PickedTable> picked =
        co_await pickTable(texts::splitToTable(), texts::splitMove(), false, std::nullopt, false);
    if (!picked || !*alive || !same(serial)) co_return;
    co_await _chain->idle();
    if (!*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    std::optional<TableSplit> split;
    std::function<QCoro::Task<void>()> write = [&]() -> QCoro::Task<void> {
        split = co_await controller->splitToTable(*_order, *picks, picked->table, picked->areaName);
    };
    const OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool written = co_await runTableWrite(write, serial, QStringLiteral("table order conflict on split table"),
                                                picked->table.tableName);
    if (!written || !*alive) co_return;
    if (!_host.isShown()) co_return;
    if (serial == _serial) {
        if (split->rest) {
            replaceOrder(_table, std::move(split->rest));
        } else {
            clearSelection();
        }
    }
    _host.toast(texts::splitTo(picked->table.tableName));
}

// ---- splitting the bill ----

QCoro::Task<void> RestaurantScreenState::splitBill() {
    if (!_order) co_return;
    if (_order->details.empty()) {
        _host.toast(texts::nothingOrdered());
        co_return;
    }
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    const std::optional<SplitMethod> method = co_await _host.showSplitMethodDialog();
    if (!method || !*alive || !same(serial)) co_return;
    if (*method == SplitMethod::equal) {
        co_await splitEqual();
    } else {
        co_await splitByItem();
    }
}

QCoro::Task<void> RestaurantScreenState::splitEqual() {
    if (!_order) co_return;
    const auto alive = _alive;
    const std::uint64_t serial = _serial;
    std::function<QCoro::Task<void>(SaleDocument)> printOne;
    std::function<QCoro::Task<void>(SaleDocument, int)> printAll;
    if (canPrintProvisionalHere()) {
        printOne = [this](SaleDocument share) -> QCoro::Task<void> { co_await printProvisional(share, false); };
        printAll = [this, alive](SaleDocument share, int ways) -> QCoro::Task<void> {
            for (int i = 0; i < ways && *alive; ++i) co_await printProvisional(share, false);
        };
    }
    const bool payNow = co_await _host.showSplitEqualDialog(*_order, canPayHere(), printOne, printAll);
    if (payNow && *alive && same(serial)) co_await pay();
}

QCoro::Task<void> RestaurantScreenState::splitByItem() {
    if (!_order) co_return;
    const auto alive = _alive;
    const bool sellAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.sell"));
    if (!sellAllowed || !*alive) co_return;
    if (!canPayHere()) {
        _host.toast(texts::notAuthorized());
        co_return;
    }
    // Picks are made on the stored order.
    const bool ready = co_await refreshOrderFromStore();
    if (!ready || !*alive) co_return;
    const std::uint64_t serial = _serial;
    const std::optional<std::vector<LinePick>> picks =
        co_await _host.pickSplitQuantities(*_order, texts::pickItemsToSplit(), texts::split());
    if (!picks || picks->empty() || !*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    SaleDocument child = controller->extractChild(*_order, *picks);
    const bool guardsPassed = co_await passPayGuards(child, false, serial);
    if (!guardsPassed || !*alive || !same(serial)) co_return;
    const std::optional<PaymentOutcome> payment = co_await collectPayment(child, serial, std::nullopt);
    if (!payment || !*alive || !same(serial)) co_return;

    std::optional<PartialPayment> committed;
    const SaleDocument order = *_order;
    std::function<QCoro::Task<void>()> commit = [&]() -> QCoro::Task<void> {
        committed = co_await controller->commitPartialPaid(order, *picks, child);
        carryPayRoadFields(child, committed->invoice);
    };
    OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool paid = co_await runPayingWrite(commit, serial, QStringLiteral("partial payment blocked: walk-in loan"),
                                              QStringLiteral("table order conflict on partial payment"));
    if (!paid || !*alive) co_return;
    if (serial == _serial && _host.isShown()) {
        if (committed->rest) {
            replaceOrder(_table, committed->rest);
        } else {
            clearSelection();
        }
    }
    ownWrite.release();
    co_await afterPaid(committed->invoice, payment->printChoice, texts::paidShare(fmtMoney(committed->invoice.amount)));
}

}  // namespace vyk
