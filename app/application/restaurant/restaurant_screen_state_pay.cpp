// RestaurantScreenState: sending to the kitchen, paying and splitting the bill.

#include "application/restaurant/restaurant_screen_state.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QScopeGuard>

#include "application/pay/receipt_print_decision.h"
#include "application/restaurant/kitchen_claims.h"
#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/pending_order_edits.h"
#include "application/restaurant/kitchen_marks_saver.h"
#include "application/restaurant/order_customer.h"
#include "application/restaurant/restaurant_texts.h"
#include "application/restaurant/save_chain.h"
#include "application/restaurant/table_order_writer.h"
#include "core/money_format.h"
#include "data/remote/order_json_dto.h"
#include "domain/exception_text.h"
#include "domain/kept_closure.h"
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

const QString kPayLog = QStringLiteral("sale");

bool routes(const ProductPrinter& row, const SaleLine& line) {
    return row.dispStatus == QStringLiteral("1") && row.productId == line.productId;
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

/// Runs `write` as a step of `chain`, behind the writes queued before it;
/// its failure is thrown here.
QCoro::Task<void> runInQueue(std::shared_ptr<SaveChain> chain, std::function<QCoro::Task<void>()> write) {
    auto error = std::make_shared<std::exception_ptr>();
    auto written = chain->push(keepClosureAlive([write, error]() -> QCoro::Task<void> {
        try {
            co_await write();
        } catch (...) {
            *error = std::current_exception();
        }
    }));
    co_await SaveChain::wait(std::move(written));
    if (*error) std::rethrow_exception(*error);
}

/// Whether `stored` bills what `asked` does: the same dishes, customer and
/// amounts, whatever the kitchen's and the bill's marks say.
bool sameBill(const SaleDocument& stored, const SaleDocument& asked) {
    const auto bare = [](const SaleDocument& stamped) {
        SaleDocument order = withoutStoreStamps(stamped);
        order.provisionalPrintedAt.reset();
        order.kitchenCancelled.clear();
        for (SaleLine& line : order.details) {
            line.printedQuantity = Decimal();
            line.kitchenPrinted.clear();
        }
        return OrderJsonDto::toJson(order);
    };
    return stored.id == asked.id && bare(stored) == bare(asked);
}

/// `paying` made on the version `stored`: the marks and what the store
/// filled in come from it.
void rebaseOn(const SaleDocument& stored, SaleDocument& paying) {
    paying.version = stored.version;
    paying.posToken = stored.posToken;
    if (stored.remoteId) paying.remoteId = stored.remoteId;
    if (!paying.code) paying.code = stored.code;
    paying.provisionalPrintedAt = stored.provisionalPrintedAt;
    paying.kitchenCancelled = stored.kitchenCancelled;
    for (SaleLine& line : paying.details) {
        for (const SaleLine& kept : stored.details) {
            if (kept.id != line.id) continue;
            line.printedQuantity = kept.printedQuantity;
            line.kitchenPrinted = kept.kitchenPrinted;
        }
    }
}

/// Runs the paying `write` of `paying`. Refused by a version a save of this
/// terminal stored since `asked` was read (a kitchen mark, the customer
/// picked at the gate) that bills the same, it is made on that version.
QCoro::Task<void> payOnOwnVersion(std::shared_ptr<TableOrderWriter> writer, SaleDocument& paying, SaleDocument asked,
                                  std::function<QCoro::Task<void>()> write) {
    std::optional<SaleDocument> ours;
    try {
        co_await write();
        co_return;
    } catch (const OrderConflict& refused) {
        const std::optional<SaleDocument>& stored = refused.order();
        if (refused.kind() != OrderConflictKind::stale || !stored || !writer->storedHere(*stored) ||
            !sameBill(*stored, asked))
            throw;
        ours = stored;
    }
    log::info(kPayLog, QStringLiteral("table payment made on the version this terminal stored meanwhile"));
    rebaseOn(*ours, paying);
    co_await write();
}

/// Whether `picks` take every dish of `order` whole.
bool takesEveryDish(const SaleDocument& order, const std::vector<LinePick>& picks) {
    return std::all_of(order.details.begin(), order.details.end(), [&picks](const SaleLine& line) {
        Decimal picked;
        for (const LinePick& pick : picks)
            if (pick.lineId == line.id) picked += pick.quantity;
        return !(picked < line.quantity);
    });
}

/// The paid message; a kept transfer counted says so, with the change it
/// leaves to hand back.
QString paidMessage(const QString& paid, const SaleDocument& invoice,
                    const std::optional<SaleDocument::KeptTransfer>& kept) {
    if (!kept) return paid;
    if (invoice.changeAmount > Decimal())
        return texts::paidWithTransferAndChange(paid, fmtMoney(kept->amount), fmtMoney(invoice.changeAmount));
    return texts::paidWithTransfer(paid, fmtMoney(kept->amount));
}

}  // namespace

// ---- kitchen ----

QCoro::Task<void> RestaurantScreenState::sendToKitchen() {
    if (!_order) co_return;
    const auto alive = _alive;
    // Pressed while the order's Send is being prepared or printed, from
    // this visit or an earlier one: it waits for that Send, then sends
    // what is new since, if anything (a second press is the same Send).
    if (_writer->sendOf(_order->id)) {
        const QString pressedFor = _order->id;
        co_await waitForSend();
        if (!*alive || !_order || _order->id != pressedFor) co_return;
        // Shows the order with that Send's marks.
        const bool ready = co_await refreshOrderFromStore();
        if (!*alive || !ready || !pendingKitchen()) co_return;
        // Another press waiting with this one sends it.
        if (_writer->sendOf(_order->id)) co_return;
    }
    if (_sending) co_return;
    // From here a move that takes dishes away waits for this Send (marks
    // first), and one being written already ends before it reads the order.
    const auto sendDone = std::make_shared<SaveChain::Completion>();
    _writer->beginSend(_order->id, sendDone);
    // Set at once: the button and F6 are off from the first press.
    _sending = true;
    emit changed();
    const auto sendEnds = qScopeGuard([this, alive, sendDone] {
        if (*alive && _sending) {
            _sending = false;
            emit changed();
        }
        sendDone->finish();
    });
    co_await SaveChain::wait(_writer->moveOf(_order->id));
    if (!*alive || !_order) co_return;
    const bool ready = co_await refreshOrderFromStore();
    if (!*alive || !ready) co_return;
    // The order read may be another one (moved or joined meanwhile): this
    // Send is that order's too.
    if (!_writer->sendOf(_order->id)) _writer->beginSend(_order->id, sendDone);
    // The kitchen has the tickets of prints whose marks are not stored yet.
    if (_unsavedMarks->applyTo(*_order)) {
        emit changed();
        persist();  // not awaited: the chain stores it in its turn
    }
    // Claimed on the stored order before it prints: another terminal's Send
    // leaves these changes to this one.
    const std::optional<ClaimedSend> claimed = co_await claimKitchenChanges();
    if (!*alive || !claimed || !_order) co_return;
    const std::uint64_t serial = _serial;
    // The screen may have moved on, or gone, once the tickets printed.
    const KitchenMarksSaver saver = _writer->saver(controller(), _deps.occupiedTables);
    const auto unsavedMarks = _unsavedMarks;
    SaleDocument printing = claimed->printable;
    const SaleDocument before = printing;
    std::exception_ptr failure;
    std::pair<QString, bool> outcome;
    try {
        outcome = co_await printKitchenChanges(printing);
        // The marks end the claim, wherever they are stored.
        if (claimed->claimId) KitchenClaims::release(printing, *claimed->claimId);
        if (outcome.second) {
            const auto marks = std::make_shared<const KitchenMarks>(KitchenMarks{before, printing});
            // Unsaved until a save of an order that holds them stores them.
            unsavedMarks->add(marks);
            // The marks belong to the order printed, whatever the screen
            // shows by now: on the screen's copy when it still holds the
            // printed lines, otherwise on the stored order that does.
            bool onScreen = false;
            if (*alive && _order) {
                if (serial == _serial) {
                    copyKitchenMarks(*_order, *marks);
                    onScreen = true;
                } else {
                    onScreen = marks->reapply(*_order);
                }
            }
            if (onScreen) {
                emit changed();
                co_await persistKitchenMarks();
            }
            if (unsavedMarks->contains(marks)) {
                if (*alive && _order && marks->heldBy(*_order)) {
                    // The screen's save failed: tried again later, through
                    // the screen while it holds them.
                    saver.storeLater(marks);
                } else {
                    // A join or a move elsewhere took the printed lines off
                    // the screen's order while it saved them.
                    co_await saver.store(marks);
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!*alive) co_return;
    if (claimed->claimId && (failure || !outcome.second)) releaseKitchenClaim(*claimed->claimId);
    if (!failure) _host.toast(outcome.first);
    // `_sending` clears, and a split waiting for this Send goes on, once it
    // is over (sendEnds).
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> RestaurantScreenState::persistKitchenMarks() {
    const auto alive = _alive;
    co_await persist();
    // A save refused because another terminal changed the order meanwhile
    // adopts the stored version, which gets the marks again with a save of
    // its own (replaceOrder): the kitchen has the tickets all the same, and
    // must not get them twice.
    if (*alive) co_await orderChain()->idle();
}

QCoro::Task<std::optional<bool>> RestaurantScreenState::storeMarksHere(std::shared_ptr<const KitchenMarks> marks) {
    // A transfer the shown order cannot keep is told by the stored order.
    if (!_order || !marks->heldBy(*_order) || marks->transferRefusedBy(*_order)) co_return std::nullopt;
    const auto unsaved = _unsavedMarks;
    if (marks->reapply(*_order)) emit changed();
    // Already on the chain: the screen's own save, run in this turn.
    co_await persistNow(_serial);
    co_return !unsaved->contains(marks);
}

std::shared_ptr<SaveChain::Completion> RestaurantScreenState::beginMove() {
    auto moveDone = std::make_shared<SaveChain::Completion>();
    _writer->beginMove(_order->id, moveDone);
    return moveDone;
}

QCoro::Task<void> RestaurantScreenState::waitForSend() {
    // A move that takes dishes away waits for their ticket's marks.
    if (!_order) co_return;
    // The order's Send, from this visit or an earlier one, still printing.
    std::shared_ptr<SaveChain::Completion> send = _writer->sendOf(_order->id);
    if (!send) co_return;
    const auto alive = _alive;
    const auto chain = orderChain();
    co_await SaveChain::wait(std::move(send));
    if (*alive) co_await chain->idle();
}

QCoro::Task<bool> RestaurantScreenState::payAfterSend(QString orderId) {
    if (!_writer->sendOf(orderId)) co_return true;
    if (_payWaitsForSend) co_return false;
    const auto alive = _alive;
    _payWaitsForSend = true;
    const auto waitEnds = qScopeGuard([this, alive] {
        if (*alive) _payWaitsForSend = false;
    });
    co_await waitForSend();
    co_return *alive && _order && _order->id == orderId;
}

QCoro::Task<bool> RestaurantScreenState::settleSend(QString orderId) {
    const auto alive = _alive;
    const bool printing = _writer->sendOf(orderId) != nullptr;
    co_await waitForSend();
    if (!*alive || !_order || _order->id != orderId) co_return false;
    if (!printing) co_return true;
    // Acts on the order with the ticket's marks, and on what another
    // terminal stored meanwhile.
    const bool ready = co_await refreshOrderFromStore();
    co_return ready && *alive && _order && _order->id == orderId;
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
    const std::size_t pendingBefore = KitchenPrintService::pendingChanges(order).size();
    const int unrouted = all.empty() ? 0 : KitchenPrintService::markUnroutedSent(order, active);
    // Besides the unrouted changes, those every routed printer has printed
    // already (under another name, or before a failed one left the routes)
    // are marked now: marks to store even when nothing prints.
    const bool marked = KitchenPrintService::pendingChanges(order).size() < pendingBefore;
    if (tickets.empty()) {
        if (unrouted > 0) co_return std::pair(withHeld(texts::notAssigned(unrouted)), true);
        const int pending = static_cast<int>(KitchenPrintService::pendingChanges(order).size()) - held;
        if (pending <= 0 && held == 0) co_return std::pair(texts::nothingToSend(), marked);
        if (pending <= 0) co_return std::pair(texts::heldForDisabled(held), marked);
        co_return std::pair(withHeld(texts::notAssigned(pending)), marked);
    }
    const int copies = static_cast<int>(params->kitchenPrintNumber);
    const KitchenSendResult sent = co_await KitchenPrintService::sendAll(order, std::move(tickets), copies);
    const bool changed = sent.count > 0 || marked;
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
            mutate([&edited](SaleDocument& order) {
                // The gate edits a copy taken when the payment began: what
                // a save filled in since (an earlier edit's) stays.
                SaleDocument next = edited;
                if (next.id == order.id) keepStoredFields(order, next);
                order = std::move(next);
            });
        } else {
            emit this->changed();
        }
    };
    // The gate's dialog holds the pick and may close while the picker is
    // open: the pick keeps its closure, and one that ends after the gate
    // leaves `document` (gone with the payment) alone.
    const auto gateOpen = std::make_shared<bool>(true);
    const auto gateEnds = qScopeGuard([gateOpen] { *gateOpen = false; });
    std::function<QCoro::Task<bool>()> pickCustomer =
        keepClosureAlive([this, &document, changed, alive, gateOpen]() -> QCoro::Task<bool> {
            const std::optional<PickedCustomer> picked = co_await _host.showCustomerPicker();
            if (!*alive || !*gateOpen || !picked || !_host.isShown()) co_return false;
            const QString walkIn = _deps.walkInCustomerId ? _deps.walkInCustomerId() : QString();
            PickedCustomer customer = *picked;
            customer.isDefault = customer.isDefault || (!walkIn.isEmpty() && walkIn == customer.customerId);
            putCustomerOnOrder(document, customer);
            // As in the cart: prices, promotion and wholesale follow the customer.
            if (_deps.repriceForCustomer) _deps.repriceForCustomer(document);
            changed();
            co_return true;
        });
    co_return co_await _host.runInvoiceRuleGate(document, changed, pickCustomer);
}

QCoro::Task<std::optional<PaymentOutcome>> RestaurantScreenState::collectPayment(
    SaleDocument& document, std::uint64_t serial, std::optional<PaymentMethod> presetMethod,
    std::optional<QString>& restTransferIntentId) {
    const auto alive = _alive;
    const auto still = [this, alive, serial] { return *alive && same(serial); };
    // The dialog shows a transfer kept for this order as paid and asks only
    // for the rest: the bank part it answers holds the transfer.
    std::optional<PaymentOutcome> payment = co_await _host.showPaymentDialog(document, presetMethod);
    if (!payment || !still()) co_return std::nullopt;
    // A transfer kept for this order is its bank part however the rest is
    // paid; only a bank part beyond it is a transfer still to receive.
    const std::optional<SaleDocument::KeptTransfer> kept = document.keptTransfer;
    Decimal bankToReceive = payment->input.bank;
    PaymentOptions options = restaurantPaymentOptions();
    if (kept) {
        // Left on the order by a payment that was not stored: the kept
        // transfer itself, not one received for the rest.
        if (document.paidQrIntentId == kept->intentId) document.paidQrIntentId.reset();
        if (payment->input.bank < kept->amount) payment->input.bank = kept->amount;
        bankToReceive = payment->input.bank - kept->amount;
        options.receivedTransfer = kept->amount;
    }
    if (payment->memberPoints) document.memberCurrentPoints = payment->memberPoints;
    if (payment->prepaidBalance) document.prepaidBalanceAfter = payment->prepaidBalance;
    // Assembly and the debt limit first: no transfer is asked for a payment
    // that would then be refused.
    const PaymentResult assembled = PaymentAssembler::apply(document, payment->input, options);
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
    if (bankToReceive > Decimal()) {
        if (!document.code) document.code = QStringLiteral("DH") + document.id;
        const bool transferred = co_await _host.showBankQrDialog(document, bankToReceive);
        if (!transferred || !still()) co_return std::nullopt;
    }
    if (kept) {
        // The invoice claims both: the transfer kept, and the one for the
        // rest when there was one.
        restTransferIntentId = std::exchange(document.paidQrIntentId, kept->intentId);
        document.keptTransfer.reset();  // counted here; the invoice claims it
    }
    co_return payment;
}

QCoro::Task<void> RestaurantScreenState::printInvoiceReceipt(const SaleDocument& invoice,
                                                             std::optional<ReceiptChoice> choice) {
    const auto settings = _deps.settings();
    // The decision of the other sale screens, without their print-after-
    // payment setting: a table's receipt prints by the dialog's choice or
    // the paid-QR rule, and the latter never on a receipt printer that is
    // not set up.
    ReceiptPrintFacts facts = receiptPrintFacts(settings ? &*settings : nullptr, choice, invoice);
    facts.printAfterPayment = false;
    const ReceiptPrintRoute route = receiptPrintRoute(facts);
    if (route == ReceiptPrintRoute::skip || route == ReceiptPrintRoute::settingsNotLoaded) co_return;
    const auto alive = _alive;
    const RestaurantPrintReport report = co_await _host.printReceipt(invoice);
    if (*alive && !report.printed && !report.cancelled && _host.isShown()) _host.toast(report.message);
}

QCoro::Task<void> RestaurantScreenState::afterPaid(SaleDocument invoice, std::optional<ReceiptChoice> choice,
                                                   QString paidText, std::optional<QString> restTransferIntentId) {
    const auto alive = _alive;
    // The sale is stored: whatever fails now is shown as itself.
    const auto report = [this, alive](const std::exception& error) {
        if (*alive && _host.isShown()) _host.toast(describeError(error));
    };
    std::optional<QString> rejection;
    try {
        rejection = co_await _host.adoptServerInvoiceCode(invoice);
    } catch (const std::exception& error) {
        log::warn(kPayLog, QStringLiteral("invoice verdict failed after table payment"), describeError(error));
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
        if (restTransferIntentId) {
            // The rest of a bill a kept transfer paid part of, paid by a
            // transfer of its own.
            SaleDocument rest = invoice;
            rest.paidQrIntentId = restTransferIntentId;
            _host.claimPaymentQrIfAny(std::move(rest));
        }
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
                                                        QString walkInLog, QString conflictLog,
                                                        std::function<void(const OrderConflict&)> onConflict) {
    const auto alive = _alive;
    std::optional<OrderConflict> conflict;
    try {
        co_await write();
    } catch (const WalkInLoanRejected& refused) {
        log::warn(kPayLog, walkInLog);
        if (*alive) _host.toast(texts::walkInLoan(fmtMoney(refused.loanAmount())));
        co_return false;
    } catch (const OrderConflict& refused) {
        conflict = refused;
    } catch (const LanServerOutdated& error) {
        log::error(kPayLog, QStringLiteral("table payment not saved"), QString::fromUtf8(error.what()));
        if (*alive && _host.isShown()) _host.toast(texts::servingTerminalOutdated());
        co_return false;
    } catch (const LanServerUnreachable& unanswered) {
        // Sent, and sent again, without an answer: the serving terminal may
        // have stored it, so it is not said to be unsaved.
        log::error(kPayLog, QStringLiteral("table payment unanswered"), describeError(unanswered));
        if (*alive && _host.isShown()) _host.toast(texts::paymentUnanswered());
        co_return false;
    } catch (const std::exception& error) {
        // Nothing was stored: the table keeps its order, and no exception
        // leaves the pay flow.
        log::error(kPayLog, QStringLiteral("table payment not saved"), describeError(error));
        if (*alive && _host.isShown()) _host.toast(texts::paymentNotSaved(describeError(error)));
        co_return false;
    }
    if (!*alive) co_return false;
    if (conflict) {
        log::error(kPayLog, conflictLog, conflict->text());
        if (onConflict) {
            onConflict(*conflict);
        } else {
            adoptConflict(serial, *conflict);
        }
        co_return false;
    }
    co_return true;
}

std::shared_ptr<void> RestaurantScreenState::beginPaying(const QString& orderId) {
    _payingOrderId = orderId;
    _leftWhilePaying = false;
    const auto alive = _alive;
    return std::shared_ptr<void>(nullptr, [this, alive](void*) {
        if (*alive) _payingOrderId.reset();
    });
}

QCoro::Task<void> RestaurantScreenState::endUnpaid(std::uint64_t serial, SaleDocument paying) {
    if (!same(serial) && paying.paidQrIntentId) {
        co_await keepTransfer(serial, std::move(paying), std::nullopt);
    } else if (_leftWhilePaying) {
        _host.toast(texts::paidElsewhere());
    }
}

void RestaurantScreenState::keepPaidIntent(std::uint64_t serial, const SaleDocument& paying,
                                           std::optional<QString> restTransfer) {
    // The transfer is paid: Pay again must find it, not ask for a second one.
    const std::optional<QString> intent = restTransfer ? restTransfer : paying.paidQrIntentId;
    if (!intent || !*_alive || !same(serial) || !_order) return;
    _order->paidQrIntentId = intent;
}

QCoro::Task<void> RestaurantScreenState::keepTransfer(std::uint64_t serial, SaleDocument paying,
                                                      std::optional<OrderConflict> conflict) {
    if (!paying.paidQrIntentId) co_return;
    const auto alive = _alive;
    const SaleDocument::KeptTransfer transfer{*paying.paidQrIntentId, paying.paymentByBank};
    // Kept with the order whether or not this visit to the screen is still
    // there to say so: stored with it, tried until stored.
    const KitchenMarksSaver saver = _writer->saver(controller(), _deps.occupiedTables);
    // Kept among the unsaved marks from the first try (storeUntilKnown).
    const auto keepWith = [&saver, &transfer](const SaleDocument& order) {
        const auto marks = std::make_shared<const KitchenMarks>(
            KitchenMarks::ofOrder(order, [&transfer](SaleDocument& kept) { kept.keptTransfer = transfer; }));
        return saver.storeUntilKnown(marks);
    };
    // Where the dishes are now: another open order holding the paid lines.
    std::set<QString> lineIds;
    for (const SaleLine& line : paying.details) lineIds.insert(line.id);
    const QString paidId = paying.id;
    std::function<bool(const SaleDocument&)> holds = [paidId, lineIds](const SaleDocument& order) {
        return order.id != paidId && std::any_of(order.details.begin(), order.details.end(),
                                                 [&](const SaleLine& line) { return lineIds.contains(line.id); });
    };
    const std::set<QString> occupied = _deps.occupiedTables();
    std::vector<QString> tables(occupied.begin(), occupied.end());
    const auto controller = this->controller();
    std::optional<SaleDocument> holder;
    try {
        holder = co_await controller->findOpen(tables, holds);
    } catch (const std::exception& error) {
        log::warn(kPayLog, QStringLiteral("paid transfer: the dishes' table not read"), describeError(error));
    }
    const QString amount = fmtMoney(transfer.amount);
    // An order keeps one transfer: a second one is settled by hand.
    const auto keepsAnother = [&transfer](const SaleDocument& order) {
        return order.keptTransfer && order.keptTransfer->intentId != transfer.intentId;
    };
    if (holder) {
        if (*alive && _order && _order->id == paidId) clearSelection();  // joined into the other
        const QString table = holder->tableName.value_or(holder->tableId);
        if (keepsAnother(*holder)) {
            if (*alive && _host.isShown()) _host.toast(texts::transferNotKeptJoined(amount, table));
            co_return;
        }
        // Said once known: the other table may be paid, or keep another
        // transfer, before this one reaches it.
        const KitchenMarksSaver::Outcome kept = co_await keepWith(*holder);
        if (!*alive || !_host.isShown()) co_return;
        if (kept == KitchenMarksSaver::Outcome::onNoOpenTable) {
            _host.toast(texts::transferForGoneOrder(amount));
        } else if (kept == KitchenMarksSaver::Outcome::transferRefused) {
            _host.toast(texts::transferNotKeptJoined(amount, table));
        } else {
            _host.toast(texts::transferKeptJoined(amount, table));
        }
        co_return;
    }
    if (!*alive) co_return;
    if (conflict) adoptConflict(serial, *conflict);
    if (_order && _order->id == paidId && !keepsAnother(*_order)) {
        // Still open (another version adopted): Pay again takes the transfer.
        const KitchenMarksSaver::Outcome kept = co_await keepWith(*_order);
        const bool notKept = kept == KitchenMarksSaver::Outcome::onNoOpenTable ||
                             kept == KitchenMarksSaver::Outcome::transferRefused;
        if (notKept && *alive && _host.isShown()) _host.toast(texts::transferForGoneOrder(amount));
        co_return;
    }
    _host.toast(texts::transferForGoneOrder(amount));
}

QCoro::Task<void> RestaurantScreenState::pay(std::optional<PaymentMethod> presetMethod) {
    if (!_order) co_return;
    const auto alive = _alive;
    // Pressed for this order: a wait that ends on another pays nothing.
    const QString pressedFor = _order->id;
    const bool sellAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.sell"));
    if (!*alive || !sellAllowed || !_order || _order->id != pressedFor) co_return;
    if (!canPayHere()) {
        _host.toast(texts::notAuthorized());
        co_return;
    }
    // A ticket of the order still printing: paid once its marks are
    // stored, as stored (the screen shows it sending meanwhile). Pay
    // pressed again meanwhile is the same payment.
    if (!co_await payAfterSend(pressedFor)) co_return;
    const bool ready = co_await refreshOrderFromStore();
    if (!*alive || !ready) co_return;
    const std::uint64_t serial = _serial;
    if (_order->details.empty() || !_host.isShown()) co_return;
    SaleDocument checked = *_order;
    const bool guardsPassed = co_await passPayGuards(checked, true, serial);
    if (!guardsPassed || !*alive || !same(serial)) co_return;

    SaleDocument paying = *_order;
    const SaleDocument asked = paying;
    const std::optional<SaleDocument::KeptTransfer> kept = paying.keptTransfer;
    const auto paymentEnds = beginPaying(paying.id);
    std::optional<QString> restTransfer;
    const std::optional<PaymentOutcome> payment = co_await collectPayment(paying, serial, presetMethod, restTransfer);
    if (!*alive) co_return;
    if (!payment || !same(serial)) {
        co_await endUnpaid(serial, paying);
        co_return;
    }

    const auto controller = this->controller();
    std::optional<SaleDocument> invoice;
    // The screen left the order while the write waited its turn.
    bool movedOn = false;
    std::function<QCoro::Task<void>()> finalize = [&]() -> QCoro::Task<void> {
        // In the order's queue, behind the writes queued before it.
        std::function<QCoro::Task<void>()> inQueue = [&]() -> QCoro::Task<void> {
            if (!*alive || !same(serial)) {
                movedOn = true;
                co_return;
            }
            std::function<QCoro::Task<void>()> payHere = [&]() -> QCoro::Task<void> {
                invoice = co_await controller->finalizePaid(paying);
            };
            co_await payOnOwnVersion(_writer, paying, asked, payHere);
            carryPayRoadFields(paying, *invoice);
        };
        co_await runInQueue(_writer->chainOf(paying.id), inQueue);
    };
    std::optional<OrderConflict> refused;
    std::function<void(const OrderConflict&)> onConflict;
    if (paying.paidQrIntentId) onConflict = [&refused](const OrderConflict& conflict) { refused = conflict; };
    OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool paid = co_await runPayingWrite(finalize, serial, QStringLiteral("table payment blocked: walk-in loan"),
                                              QStringLiteral("table order conflict on payment"), onConflict);
    if (movedOn) {
        if (*alive) co_await endUnpaid(serial, paying);
        co_return;
    }
    if (!paid && refused && *alive) {
        co_await keepTransfer(serial, paying, refused);
        co_return;
    }
    if (!paid) keepPaidIntent(serial, paying, restTransfer);
    if (!paid || !*alive) co_return;
    if (serial == _serial) clearSelection();
    ownWrite.release();
    co_await afterPaid(*invoice, payment->printChoice,
                       paidMessage(texts::paid(fmtMoney(invoice->amount)), *invoice, kept), restTransfer);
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
    // The table's bill asked for while its ticket prints: printed once the
    // ticket's marks are stored, from the order as stored.
    if (tableOrder && _order && _order->id == order.id && _writer->sendOf(order.id)) {
        const bool shown = co_await settleSend(order.id);
        if (!*alive || !shown) co_return;
        order = *_order;
    }
    const auto clock = _deps.clock;
    // What the mark needs once the screen went meanwhile.
    const KitchenMarksSaver saver = _writer->saver(controller(), _deps.occupiedTables);
    const auto unsavedMarks = _unsavedMarks;
    const RestaurantPrintReport report = co_await _host.printProvisionalBill(order);
    if (tableOrder && !order.tableId.isEmpty()) {
        // The table is marked whatever came of the print, a failure or a
        // closed print dialog included, and wherever the screen went
        // meanwhile: asking for the bill is what makes the stricter reduce
        // and cancel rules apply.
        const DateTime printedAt = clock ? clock() : DateTime::now();
        if (*alive && _unlockedOrderId == order.id) _unlockedOrderId.reset();
        // On the writer's queue, behind the edits queued before it: on the
        // copy of the screen that shows the order then, else on the stored
        // order; kept on this terminal and tried until stored.
        SaleDocument unmarked = order;
        unmarked.provisionalPrintedAt.reset();
        const auto marks = std::make_shared<const KitchenMarks>(
            KitchenMarks::ofOrder(unmarked, [printedAt](SaleDocument& billed) { billed.provisionalPrintedAt = printedAt; }));
        unsavedMarks->add(marks);
        co_await saver.store(marks);
    }
    if (!*alive) co_return;
    if (_host.isShown() && !report.cancelled) _host.toast(report.message);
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
    // The shares of the order as stored once a ticket printing ended.
    const bool shown = co_await settleSend(_order->id);
    if (!*alive || !shown) co_return;
    const std::uint64_t serial = _serial;
    std::function<QCoro::Task<void>(SaleDocument)> printOne;
    std::function<QCoro::Task<void>(SaleDocument, int)> printAll;
    if (canPrintProvisionalHere()) {
        printOne = [this](SaleDocument share) -> QCoro::Task<void> { co_await printProvisional(share, false); };
        // Not a coroutine of its own: the dialog's button that holds this
        // function goes with the dialog while the prints go on, so what the
        // loop reads after each print lives in the coroutine's own frame.
        printAll = [this, alive](SaleDocument share, int ways) { return printShares(alive, std::move(share), ways); };
    }
    const bool payNow = co_await _host.showSplitEqualDialog(*_order, canPayHere(), printOne, printAll);
    if (payNow && *alive && same(serial)) co_await pay();
}

QCoro::Task<void> RestaurantScreenState::printShares(std::shared_ptr<bool> alive, SaleDocument share, int ways) {
    for (int i = 0; i < ways && *alive; ++i) co_await printProvisional(share, false);
}

QCoro::Task<void> RestaurantScreenState::splitByItem() {
    if (!_order) co_return;
    const auto alive = _alive;
    // Pressed for this order: a wait that ends on another pays nothing.
    const QString pressedFor = _order->id;
    const bool sellAllowed = co_await _host.ensureCounterAction(QStringLiteral("counter.sell"));
    if (!sellAllowed || !*alive || !_order || _order->id != pressedFor) co_return;
    if (!canPayHere()) {
        _host.toast(texts::notAuthorized());
        co_return;
    }
    // The dishes of a ticket printing leave with their marks. Pressed again
    // meanwhile (or Pay), it is the same payment.
    if (!co_await payAfterSend(pressedFor)) co_return;
    // Picks are made on the stored order.
    const bool ready = co_await refreshOrderFromStore();
    if (!ready || !*alive) co_return;
    const std::uint64_t serial = _serial;
    const std::optional<std::vector<LinePick>> picks =
        co_await _host.pickSplitQuantities(*_order, texts::pickItemsToSplit(), texts::split());
    if (!picks || picks->empty() || !*alive || !same(serial)) co_return;
    const auto controller = this->controller();
    SaleDocument child = controller->extractChild(*_order, *picks);
    // A transfer kept for the order is counted by the first part it fits in,
    // or by the part that takes every dish left (its excess is then change),
    // and leaves the rest with it.
    SaleDocument order = *_order;
    const SaleDocument asked = order;
    const bool takesKeptTransfer =
        order.keptTransfer && (!(order.keptTransfer->amount > child.amount) || takesEveryDish(order, *picks));
    if (takesKeptTransfer) {
        child.keptTransfer = order.keptTransfer;
        order.keptTransfer.reset();
    }
    const bool guardsPassed = co_await passPayGuards(child, false, serial);
    if (!guardsPassed || !*alive || !same(serial)) co_return;
    const std::optional<SaleDocument::KeptTransfer> kept = child.keptTransfer;
    const auto paymentEnds = beginPaying(order.id);
    std::optional<QString> restTransfer;
    const std::optional<PaymentOutcome> payment = co_await collectPayment(child, serial, std::nullopt, restTransfer);
    if (!*alive) co_return;
    // A transfer received for the part goes, like a whole table's, with the
    // picked dishes wherever they went meanwhile.
    const auto paidPart = [&order, &picks, &child] {
        SaleDocument part = order;
        part.details.clear();
        for (const SaleLine& line : order.details)
            if (std::any_of(picks->begin(), picks->end(), [&](const LinePick& pick) { return pick.lineId == line.id; }))
                part.details.push_back(line);
        part.paidQrIntentId = child.paidQrIntentId;
        part.paymentByBank = child.paymentByBank;
        return part;
    };
    if (!payment || !same(serial)) {
        co_await endUnpaid(serial, paidPart());
        co_return;
    }

    std::optional<PartialPayment> committed;
    const auto moveDone = beginMove();
    const auto moveEnds = qScopeGuard([moveDone] { moveDone->finish(); });
    // The screen left the order while the write waited its turn.
    bool movedOn = false;
    std::function<QCoro::Task<void>()> commit = [&]() -> QCoro::Task<void> {
        // In the order's queue, behind the writes queued before it.
        std::function<QCoro::Task<void>()> inQueue = [&]() -> QCoro::Task<void> {
            if (!*alive || !same(serial)) {
                movedOn = true;
                co_return;
            }
            std::function<QCoro::Task<void>()> payHere = [&]() -> QCoro::Task<void> {
                committed = co_await controller->commitPartialPaid(order, *picks, child);
            };
            co_await payOnOwnVersion(_writer, order, asked, payHere);
            carryPayRoadFields(child, committed->invoice);
        };
        co_await runInQueue(_writer->chainOf(order.id), inQueue);
    };
    std::optional<OrderConflict> refused;
    std::function<void(const OrderConflict&)> onConflict;
    if (child.paidQrIntentId) onConflict = [&refused](const OrderConflict& conflict) { refused = conflict; };
    OwnWrites::Scope ownWrite = _ownWrites->begin();
    const bool paid = co_await runPayingWrite(commit, serial, QStringLiteral("partial payment blocked: walk-in loan"),
                                              QStringLiteral("table order conflict on partial payment"), onConflict);
    if (movedOn) {
        if (*alive) co_await endUnpaid(serial, paidPart());
        co_return;
    }
    if (!paid && refused && *alive) {
        co_await keepTransfer(serial, paidPart(), refused);
        co_return;
    }
    if (!paid || !*alive) co_return;
    if (serial == _serial && _host.isShown()) {
        if (committed->rest) {
            replaceOrder(_table, committed->rest);
        } else {
            clearSelection();
        }
    }
    ownWrite.release();
    co_await afterPaid(committed->invoice, payment->printChoice,
                       paidMessage(texts::paidShare(fmtMoney(committed->invoice.amount)), committed->invoice, kept),
                       restTransfer);
}

}  // namespace vyk
