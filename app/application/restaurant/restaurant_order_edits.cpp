/*
 * Applies the edits made on the open table order, from quantities, prices and notes to customers,
 * staff and dishes, and opens tables and looked-up documents. Quantity changes and added dishes go
 * through one chain, `_additions`, so each works on the order as the one before left it; dialogs
 * run outside the chain and queue only their quantity result. An edit that waits notes the order's
 * id or serial first, and afterwards checks `_alive` and then that the order is still the shown
 * one. Changes to the document are made inside `_state.mutate`, with the calculator updating
 * amounts where the edit affects them.
 */
#include "application/restaurant/restaurant_order_edits.h"

#include <algorithm>
#include <exception>

#include "application/pay/dialogs/salesperson_choices.h"
#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/order_customer.h"
#include "application/restaurant/restaurant_edit_texts.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "application/restaurant/save_chain.h"
#include "application/sale/sale_completion.h"
#include "core/access_rules.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/stock_rules.h"

namespace vyk {

namespace edit_texts = restaurant_edit_texts;

namespace {

const QString kOrderEditsLogTag = QStringLiteral("sale");

// The pointer leads into `order.details`, so it holds only until lines are added or removed.
// Callers look the line up again inside each mutation instead of keeping it across a wait; null
// means the line is gone.
SaleLine* findOrderLine(SaleDocument& order, const QString& lineId) {
    const auto it = std::find_if(order.details.begin(), order.details.end(),
                                 [&](const SaleLine& line) { return line.id == lineId; });
    return it == order.details.end() ? nullptr : &*it;
}

PickedCustomer orderCustomerChoice(const SaleDocument& order) {
    return PickedCustomer{.customerId = order.customerId,
                          .customerCategoryId = order.customerCategoryId,
                          .customerName = order.customerName,
                          .customerCode = order.customerCode,
                          .customerPhone = order.customerPhone,
                          .customerAddress = order.customerAddress,
                          .isDefault = order.isDefaultCustomer};
}

PickedCustomer walkInCustomerChoice(const std::optional<DefaultCustomerInfo>& walkIn) {
    if (!walkIn) return PickedCustomer{};
    return PickedCustomer{.customerId = walkIn->id,
                          .customerCategoryId = walkIn->categoryId,
                          .customerName = walkIn->name,
                          .customerCode = walkIn->code,
                          .customerPhone = walkIn->phone,
                          .customerAddress = std::nullopt,
                          .isDefault = true};
}

/// The phone a customer row shows: the mobile, else the landline (trimmed).
std::optional<QString> customerShownPhone(const Customer& customer) {
    // A mobile number of blanks counts as missing: "  " with a landline of " 123 " gives "123".
    for (const auto& phone : {customer.customerPhone, customer.landline}) {
        if (phone && !phone->trimmed().isEmpty()) return phone->trimmed();
    }
    return std::nullopt;
}

}  // namespace

RestaurantOrderEdits::RestaurantOrderEdits(RestaurantScreenState& state, Dependencies dependencies, QObject* parent)
    : QObject(parent),
      _state(state),
      _host(state.host()),
      _deps(std::move(dependencies)),
      _additions(std::make_shared<SaveChain>()) {}

RestaurantOrderEdits::~RestaurantOrderEdits() {
    *_alive = false;
}

// True only while the screen is shown and still has the order an edit began on. It reads members
// itself, so after a wait the `_alive` check has to come first.
bool RestaurantOrderEdits::same(const QString& orderId) const {
    return _host.isShown() && _state.order() && _state.order()->id == orderId;
}

// Gives a copy, so a caller can keep the old quantity or name across a wait while the order
// changes. None means the order is no longer shown or the line was removed, and callers then drop
// the edit.
std::optional<SaleLine> RestaurantOrderEdits::lineOf(const QString& orderId, const QString& lineId) const {
    if (!same(orderId)) return std::nullopt;
    for (const SaleLine& line : _state.order()->details) {
        if (line.id == lineId) return line;
    }
    return std::nullopt;
}

// May be null. Edits of a price, discount or surcharge then do nothing, while a quantity change is
// still written, only without new amounts.
std::shared_ptr<const OrderCalculator> RestaurantOrderEdits::calculator() const {
    return _deps.calculator ? _deps.calculator() : nullptr;
}

void RestaurantOrderEdits::recalculate(SaleDocument& order) const {
    if (const auto calc = calculator()) calc->calculateAmounts(order);
}

// The returned task ends once the step has had its turn. Errors derived from std::exception are
// logged here, so a failed step passes them neither to the chain nor to the caller.
QCoro::Task<void> RestaurantOrderEdits::queueAddition(std::function<QCoro::Task<void>()> step) {
    const auto alive = _alive;
    SaveChain::Step guarded = [alive, step = std::move(step)]() -> QCoro::Task<void> {
        // The object may be destroyed while the step is still queued, and the `this` captured by
        // the step must not be used then.
        if (!*alive) co_return;
        try {
            co_await step();
        } catch (const std::exception& error) {
            log::warn(kOrderEditsLogTag, QStringLiteral("table order addition failed"), describeError(error));
        }
    };
    auto completion = _additions->push(std::move(guarded));
    // Works on a local and a static function, so this wait may outlast the object.
    co_await SaveChain::wait(std::move(completion));
}

// Covers what went through queueAddition(). Dialogs still open and the tax refresh started by
// addDishNow() are not part of it.
QCoro::Task<void> RestaurantOrderEdits::waitForAdditions() {
    co_await _additions->idle();
}

void RestaurantOrderEdits::storeNote(const QString& orderId, const QString& lineId,
                                     const std::optional<QString>& note) {
    // A missing note leaves the text alone, while an empty one is written and clears the
    // description. Looking for the line here spares a mutation when it has vanished.
    if (!note || !lineOf(orderId, lineId)) return;
    const QString text = *note;
    _state.mutate([&](SaleDocument& order) {
        if (SaleLine* line = findOrderLine(order, lineId)) line->description = text;
    });
}

// ---- quantities ----

QCoro::Task<void> RestaurantOrderEdits::setLineQuantityChecked(QString lineId, Decimal quantity,
                                                               std::optional<QString> note) {
    if (!_state.order()) co_return;
    // The id is taken at the request, not at the turn: if another table is opened meanwhile, the
    // queued step finds a different order and drops out instead of changing it.
    const QString orderId = _state.order()->id;
    std::function<QCoro::Task<void>()> turn = [this, orderId, lineId, quantity, note]() -> QCoro::Task<void> {
        co_await setQuantityCheckedNow(orderId, lineId, quantity, note);
    };
    co_await queueAddition(turn);
}

QCoro::Task<void> RestaurantOrderEdits::stepLine(QString lineId, int step) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    // The step counts from the quantity the line has when its turn comes.
    std::function<QCoro::Task<void>()> turn = [this, orderId, lineId, step]() -> QCoro::Task<void> {
        const std::optional<SaleLine> line = lineOf(orderId, lineId);
        if (!line) co_return;
        // Two quick steps up on a line of 2 give 3 and then 4, since the second turn reads 3. A
        // target worked out at the tap would give 3 twice.
        const Decimal next = line->quantity + Decimal(step);
        // Only an increase can run out of stock, so a step down goes straight to setQuantityNow(),
        // where the permission to reduce is asked. From 1 a step of -1 gives 0, which removes the
        // line.
        if (step > 0) {
            co_await setQuantityCheckedNow(orderId, lineId, next, std::nullopt);
        } else {
            co_await setQuantityNow(orderId, lineId, next, std::nullopt);
        }
    };
    co_await queueAddition(turn);
}

// Removal is a change to zero: setQuantityNow() asks the same permission as for a reduction and
// then drops the line, with no stock check.
QCoro::Task<void> RestaurantOrderEdits::removeLine(QString lineId) {
    co_await setLineQuantity(std::move(lineId), Decimal(0));
}

QCoro::Task<void> RestaurantOrderEdits::setLineQuantity(QString lineId, Decimal quantity,
                                                        std::optional<QString> note) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    std::function<QCoro::Task<void>()> turn = [this, orderId, lineId, quantity, note]() -> QCoro::Task<void> {
        co_await setQuantityNow(orderId, lineId, quantity, note);
    };
    co_await queueAddition(turn);
}

// Runs inside a turn of the chain, so it calls setQuantityNow() directly: queueing the change from
// here would make the turn wait for one behind it.
QCoro::Task<void> RestaurantOrderEdits::setQuantityCheckedNow(QString orderId, QString lineId, Decimal quantity,
                                                              std::optional<QString> note) {
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    const auto alive = _alive;
    bool inStock = true;
    const auto checks = _deps.stock ? _deps.stock() : nullptr;
    // A returned balance is the blocking case; none lets the change go on. The new quantity, not
    // the difference, is turned into base units for the check. An equal or lower quantity skips
    // it, as does a missing stock service.
    if (checks && quantity > line->quantity) {
        const std::optional<Decimal> balance = co_await checks->stockBlockingBalance(
            line->productBalanceOption, _state.order()->details, lineBaseQuantityFor(*line, quantity),
            line->productId, line->id, std::nullopt);
        if (!*alive) co_return;
        if (balance) {
            inStock = false;
            if (_host.isShown()) _host.toast(edit_texts::notEnoughStock(line->productName, balance->toString()));
        }
    }
    if (!same(orderId)) co_return;
    // Too little stock refuses the quantity but not the note that came with it.
    if (!inStock) {
        storeNote(orderId, lineId, note);
        co_return;
    }
    co_await setQuantityNow(orderId, lineId, quantity, note);
}

QCoro::Task<void> RestaurantOrderEdits::setQuantityNow(QString orderId, QString lineId, Decimal quantity,
                                                       std::optional<QString> note) {
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    const auto alive = _alive;
    if (quantity < line->quantity) {
        const bool allowed = co_await allowReduceLine(*line, quantity);
        if (!*alive) co_return;
        if (!allowed) {
            storeNote(orderId, lineId, note);
            co_return;
        }
    }
    // Waiting for the permission gives time for the line to go or another table to be opened; the
    // copy in `line` would not show that.
    if (!lineOf(orderId, lineId)) co_return;
    const auto calc = calculator();
    // Removed or reduced while its ticket prints: what is taken off is kept
    // to be cancelled if the kitchen got it, whichever copy of the order the
    // print's marks then meet.
    const bool onTicketPrinting = _state.sendInFlight(orderId);
    _state.mutate([&](SaleDocument& order) {
        SaleLine* target = findOrderLine(order, lineId);
        if (!target) return;
        // Zero or less removes the line instead of leaving an empty one, and the note is then not
        // stored.
        if (quantity <= Decimal()) {
            order.removeLineById(lineId, onTicketPrinting);
        } else {
            // Runs before the quantity is overwritten, so the helper gets the old amount on the
            // line and the new one as argument. With 5 ordered and 3 marked as printed, 2 may be
            // on the ticket now printing; with 3 and 3 there is nothing to keep and the call is
            // skipped.
            if (onTicketPrinting && target->quantity > target->printedQuantity)
                keepReducedWhilePrinting(order, *target, quantity);
            // Keeps the line's ratio to its base unit: quantity 2 with base 24 gives 12, so a new
            // quantity of 3 has base 36. A zero quantity cannot be divided by and falls back to 1;
            // the quotient is cut after 10 decimals.
            const Decimal ratio =
                target->quantity.isZero() ? Decimal(1) : (target->baseQuantity / target->quantity).truncate(10);
            target->quantity = quantity;
            target->issueQuantity = quantity;
            target->baseQuantity = quantity * ratio;
            if (note) target->description = *note;
        }
        if (calc) calc->calculateAmounts(order);
    });
}

// An order for which isProvisionalPrinted() holds goes to its own gate first, whatever the state
// of the line. Otherwise only going below `printedQuantity` needs permission: with 5 ordered and 3
// printed, 4 or 3 passes at once and 2 asks, unless the line was unlocked before.
QCoro::Task<bool> RestaurantOrderEdits::allowReduceLine(SaleLine line, Decimal quantity) {
    if (!_state.order()) co_return true;
    if (_state.isProvisionalPrinted(*_state.order())) co_return co_await allowReducePrintedOrder();
    if (line.printedQuantity <= Decimal()) co_return true;
    if (quantity >= line.printedQuantity) co_return true;
    if (_state.unlockedLineIds().contains(line.id)) co_return true;
    const auto& deps = _state.dependencies();
    const TableOrderEditAccess access = reduceKitchenPrintedAccess(deps.viewer(), deps.deleteRules());
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    const bool passed = co_await _state.passTableOrderGate(access, orderId, edit_texts::removeMealsDenied());
    if (!*alive) co_return false;
    // Remembered for this visit of the table only.
    if (passed && same(orderId)) _state.unlockLine(line.id);
    co_return passed;
}

// An order that is not provisionally printed passes without asking. Unlike the gate for a single
// line, a pass here unlocks nothing, so the next reduction comes to the gate again.
QCoro::Task<bool> RestaurantOrderEdits::allowReducePrintedOrder() {
    if (!_state.order() || !_state.isProvisionalPrinted(*_state.order())) co_return true;
    const auto& deps = _state.dependencies();
    const TableOrderEditAccess access = reducePrintedOrderAccess(deps.viewer(), deps.deleteRules());
    co_return co_await _state.passTableOrderGate(access, _state.order()->id, edit_texts::removeMealsDenied());
}

// ---- line dialogs ----

QCoro::Task<void> RestaurantOrderEdits::editLine(QString lineId) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    const auto alive = _alive;
    const std::optional<LineEdit> edit = co_await _host.editLine(*line, *_state.order());
    // Closing the dialog without a result changes nothing. The line is looked up again because a
    // queued removal may have run while the dialog was open.
    if (!edit || !*alive || !lineOf(orderId, lineId)) co_return;
    // The custom fields are stored at once, whatever becomes of the quantity.
    if (edit->customFields) {
        const OrderedTextMap fields = *edit->customFields;
        _state.mutate([&](SaleDocument& order) {
            if (SaleLine* target = findOrderLine(order, lineId)) target->customFields = fields;
        });
    }
    co_await setLineQuantityChecked(lineId, edit->quantity, edit->note);
}

QCoro::Task<void> RestaurantOrderEdits::editLineQuantity(QString lineId) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    const auto alive = _alive;
    const std::optional<Decimal> quantity = co_await _host.editLineQuantity(line->quantity, line->productName);
    if (!quantity || !*alive || !same(orderId)) co_return;
    co_await setLineQuantityChecked(lineId, *quantity);
}

QCoro::Task<void> RestaurantOrderEdits::editLinePrice(QString lineId) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    // An unset callback counts as permission. A refusal ends the edit before the dialog opens,
    // without a message.
    if (_deps.canEditPrice && !_deps.canEditPrice()) co_return;
    const auto alive = _alive;
    const std::optional<Decimal> price = co_await _host.editLinePrice(line->productPrice, line->productName);
    if (!price || !*alive || !lineOf(orderId, lineId)) co_return;
    // The calculator is what writes the price to the line, so without one the typed price is
    // dropped.
    const auto calc = calculator();
    if (!calc) co_return;
    _state.mutate([&](SaleDocument& order) {
        if (SaleLine* target = findOrderLine(order, lineId)) calc->updateLinePrice(order, *target, *price);
    });
}

QCoro::Task<void> RestaurantOrderEdits::editLineDiscount(QString lineId) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    // The argument tells a line's discount (false) from the whole order's (true), which
    // editOrderDiscount() passes.
    if (_deps.canApplyReduction && !_deps.canApplyReduction(false)) co_return;
    const auto alive = _alive;
    const std::optional<AdjustmentValue> value = co_await _host.editLineDiscount(
        line->reductionPrice, line->reductionPercent, line->productName, line->productPrice);
    if (!value || !*alive || !lineOf(orderId, lineId)) co_return;
    const auto calc = calculator();
    if (!calc) co_return;
    _state.mutate([&](SaleDocument& order) {
        if (SaleLine* target = findOrderLine(order, lineId)) {
            // `isPercent` decides how the number is read: 10 is either ten percent or an amount of
            // 10.
            calc->updateLineReduction(order, *target, value->value, value->isPercent);
        }
    });
}

QCoro::Task<void> RestaurantOrderEdits::editLineNote(QString lineId) {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const std::optional<SaleLine> line = lineOf(orderId, lineId);
    if (!line) co_return;
    const auto alive = _alive;
    const std::optional<QString> note = co_await _host.editLineNote(*line);
    if (!note || !*alive) co_return;
    storeNote(orderId, lineId, note);
}

// ---- order dialogs ----

QCoro::Task<void> RestaurantOrderEdits::editGuests() {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    const std::optional<std::int64_t> guests = co_await _host.editGuests(_state.order()->numOfGuest);
    if (!guests || !*alive || !same(orderId)) co_return;
    const std::int64_t count = *guests;
    _state.mutate([count](SaleDocument& order) { order.numOfGuest = count; });
}

QCoro::Task<void> RestaurantOrderEdits::editTicket() {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    std::optional<DefaultCustomerInfo> walkIn;
    // The walk-in customer only fills the dialog of an order that has no customer; other orders
    // are spared the wait.
    if (_state.order()->customerId.isEmpty() && _deps.walkInCustomer) {
        walkIn = co_await _deps.walkInCustomer();
        if (!*alive || !same(orderId)) co_return;
    }
    // Taken after the wait for the walk-in customer: the order could have been replaced by then,
    // so a reference from before must not be used. It is not read again once the dialog has
    // closed.
    const SaleDocument& order = *_state.order();
    NewTicketRequest request;
    if (order.tableName && !order.tableName->isEmpty()) {
        request.tableName = *order.tableName;
    } else if (_state.table()) {
        request.tableName = _state.table()->tableName;
    }
    request.customer = order.customerId.isEmpty() ? walkInCustomerChoice(walkIn) : orderCustomerChoice(order);
    request.guests = order.numOfGuest;
    request.bookedAt = _state.bookedAtOf(order);
    request.edit = true;
    // Worked out before the request is moved into the dialog, as its content must not be relied on
    // afterwards.
    const bool booked = request.bookedAt.has_value();
    const std::optional<NewTicketResult> result = co_await _host.showNewTicket(std::move(request));
    if (!result || !*alive || !same(orderId)) co_return;
    const DateTime at = _state.dependencies().clock ? _state.dependencies().clock() : DateTime::now();
    const auto calc = calculator();
    _state.mutate([&](SaleDocument& edited) {
        putCustomerOnOrder(edited, result->customer);
        edited.numOfGuest = result->numOfGuest;
        // A serving order keeps its check-in (its elapsed time); a booking takes the new time.
        if (booked) edited.checkinDate = result->bookedAt ? result->bookedAt : std::optional(at);
        // Another customer: the points are read again, the amounts and the
        // invoice promotion follow the customer's category.
        edited.memberCurrentPoints.reset();
        if (calc) {
            calc->calculateAmounts(edited);
            calc->setInvoicePromotion(edited);
        }
    });
    co_await loadOrderMemberPoints(result->customer.customerId);
}

QCoro::Task<void> RestaurantOrderEdits::editOrderDiscount() {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    if (_deps.canApplyReduction && !_deps.canApplyReduction(true)) co_return;
    const SaleDocument& order = *_state.order();
    const auto alive = _alive;
    const std::optional<AdjustmentValue> value =
        co_await _host.editOrderDiscount(order.reductionAmount, order.reductionPercent, order.totalAmount);
    if (!value || !*alive || !same(orderId)) co_return;
    const auto calc = calculator();
    if (!calc) co_return;
    _state.mutate([&](SaleDocument& edited) { calc->updateInvoiceReduction(edited, value->value, value->isPercent); });
}

QCoro::Task<void> RestaurantOrderEdits::editOrderSurcharge() {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    const std::optional<AdjustmentValue> value =
        co_await _host.editOrderSurcharge(_state.order()->surchargeAmount, _state.order()->surchargePercent);
    if (!value || !*alive || !same(orderId)) co_return;
    const auto calc = calculator();
    if (!calc) co_return;
    _state.mutate([&](SaleDocument& edited) { calc->updateInvoiceSurcharge(edited, value->value, value->isPercent); });
}

QCoro::Task<void> RestaurantOrderEdits::editOrderNote() {
    if (!_state.order()) co_return;
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    const std::optional<QString> note = co_await _host.editInvoiceNote(_state.order()->invoiceNote);
    if (!note || !*alive || !same(orderId)) co_return;
    const QString text = *note;
    _state.mutate([&](SaleDocument& edited) { edited.invoiceNote = text; });
}

void RestaurantOrderEdits::pickStaff(const StaffUser& member, bool pickedByHand) {
    if (!_state.order()) return;
    // The picker's own default is not a choice: the counter operator may
    // still become the seller when the table is paid.
    if (pickedByHand && _deps.markSellerPicked) _deps.markSellerPicked(_state.order()->id);
    const QString name = staffPrintName(member);
    // A member without a user id clears `updUser` rather than storing an empty string; the printed
    // name is set either way.
    const std::optional<QString> userId = member.userId.isEmpty() ? std::nullopt : std::optional(member.userId);
    _state.mutate([&](SaleDocument& order) {
        order.updUser = userId;
        order.invoiceFullName = name;
    });
}

// ---- customers ----

void RestaurantOrderEdits::assignCustomer(const Customer& customer) {
    if (!_state.order()) {
        _host.toast(edit_texts::pickTableBeforeCustomer());
        return;
    }
    QString walkInId;
    if (_deps.walkInCustomerNow) {
        if (const auto walkIn = _deps.walkInCustomerNow()) walkInId = walkIn->id;
    }
    // The ids are compared only when a walk-in customer is known. Otherwise a customer with an
    // empty id would equal the empty `walkInId` and count as the walk-in.
    const bool isWalkIn = customer.isDefault || (!walkInId.isEmpty() && walkInId == customer.customerId);
    const PickedCustomer choice{.customerId = customer.customerId,
                                .customerCategoryId = customer.customerCategoryId.value_or(QString()),
                                .customerName = customer.customerName,
                                .customerCode = customer.customerCode,
                                .customerPhone = customerShownPhone(customer),
                                .customerAddress = customer.address,
                                .isDefault = isWalkIn};
    // The amounts and the earned points stay as they are.
    _state.mutate([&](SaleDocument& order) { putCustomerOnOrder(order, choice); });
    // Started without waiting, so the tab changes at once; the points are filled in when they
    // arrive, if the order still fits.
    loadOrderMemberPoints(customer.customerId);
    if (selectTab) selectTab(Tab::tables);
}

// Goes back to the walk-in customer known right now, or to empty customer fields if there is none;
// both count as the default customer. In contrast to assignCustomer(), the earned points go to 0
// and the amounts are worked out again.
void RestaurantOrderEdits::clearCustomer() {
    if (!_state.order()) return;
    const std::optional<DefaultCustomerInfo> walkIn =
        _deps.walkInCustomerNow ? _deps.walkInCustomerNow() : std::nullopt;
    const auto calc = calculator();
    _state.mutate([&](SaleDocument& order) {
        if (walkIn) {
            order.customerId = walkIn->id;
            order.customerCategoryId = walkIn->categoryId;
            order.customerName = walkIn->name;
            order.customerCode = walkIn->code;
            order.customerPhone = walkIn->phone;
        } else {
            order.customerId.clear();
            order.customerCategoryId.clear();
            order.customerName.reset();
            order.customerCode.reset();
            order.customerPhone.reset();
        }
        order.customerAddress.reset();
        order.isDefaultCustomer = true;
        order.memberCurrentPoints.reset();
        order.loyaltyPoints = 0;
        if (calc) calc->calculateAmounts(order);
    });
}

QCoro::Task<void> RestaurantOrderEdits::addCustomer() {
    if (!_state.order()) co_return;
    if (_deps.canManageCustomers && !_deps.canManageCustomers()) co_return;
    if (!_host.canCreateCustomer()) co_return;
    const QString orderId = _state.order()->id;
    const auto alive = _alive;
    const std::optional<Customer> created = co_await _host.createCustomer();
    if (!created || !*alive || !same(orderId)) co_return;
    const PickedCustomer choice{.customerId = created->customerId,
                                .customerCategoryId = created->customerCategoryId.value_or(QString()),
                                .customerName = created->customerName,
                                .customerCode = created->customerCode,
                                .customerPhone = created->customerPhone,
                                .customerAddress = created->address,
                                .isDefault = false};
    _state.mutate([&](SaleDocument& order) { putCustomerOnOrder(order, choice); });
    co_await loadOrderMemberPoints(created->customerId);
}

QCoro::Task<void> RestaurantOrderEdits::loadOrderMemberPoints(QString customerId) {
    if (customerId.isEmpty() || !_deps.memberPoints || !_state.order()) co_return;
    const std::uint64_t serial = _state.orderSerial();
    const auto alive = _alive;
    std::optional<std::int64_t> points;
    try {
        points = co_await _deps.memberPoints(customerId, _state.order()->id);
    } catch (const std::exception& error) {
        log::warn(kOrderEditsLogTag, QStringLiteral("member points load failed"), describeError(error));
        co_return;
    }
    if (!points || !*alive || !_host.isShown() || serial != _state.orderSerial() || !_state.order()) co_return;
    const SaleDocument& order = *_state.order();
    // Picking customer A and then B starts two lookups, and the answer for A may arrive last: it
    // must not be shown as B's points. An order no longer OPEN is left as it is.
    if (order.customerId != customerId || order.dispStatus != QStringLiteral("OPEN")) co_return;
    const std::int64_t value = *points;
    _state.mutate([value](SaleDocument& edited) { edited.memberCurrentPoints = value; });
}

// ---- dishes ----

QCoro::Task<void> RestaurantOrderEdits::addDish(Product product, std::optional<ProductUnitProduct> unit) {
    if (!_state.order()) {
        _host.toast(edit_texts::pickTableBeforeOrdering());
        co_return;
    }
    const QString orderId = _state.order()->id;
    std::function<QCoro::Task<void>()> turn = [this, orderId, product, unit]() -> QCoro::Task<void> {
        co_await addDishNow(orderId, product, unit);
    };
    co_await queueAddition(turn);
}

QCoro::Task<void> RestaurantOrderEdits::addDishNow(QString orderId, Product product,
                                                   std::optional<ProductUnitProduct> unit) {
    if (!same(orderId)) co_return;
    const auto alive = _alive;
    // One dish in a unit of factor 12 is checked as 12 base units, and without a unit as 1. The
    // order gets a quantity of 1 either way.
    const Decimal base = unit ? unit->factor : Decimal(1);
    if (const auto checks = _deps.stock ? _deps.stock() : nullptr) {
        // The line id is empty because the new dish has no line of its own yet, while a quantity
        // change passes the id of its line.
        const std::optional<Decimal> balance =
            co_await checks->stockBlockingBalance(product.productBalanceOption, _state.order()->details, base,
                                                  product.productId, QString(), std::nullopt);
        if (!*alive || !same(orderId)) co_return;
        if (balance) {
            _host.toast(edit_texts::notEnoughStock(product.productName, balance->toString()));
            co_return;
        }
    }
    const auto calc = calculator();
    // addProduct() is what puts the dish on the order, so without a calculator nothing is added.
    if (!calc) co_return;
    _state.mutate([&](SaleDocument& order) { calc->addProduct(order, product, unit, Decimal(1)); });
    refreshDish(orderId, product);  // not awaited: a changed tax arrives later
}

// Runs beside the chain when the dish is already on the order, so adding does not wait for the
// lookup. By the time the answer comes the table may have changed or the order may no longer be
// OPEN, and the answer is then dropped. A failed lookup is logged and the order stays as it was.
QCoro::Task<void> RestaurantOrderEdits::refreshDish(QString orderId, Product product) {
    if (!_deps.freshProduct) co_return;
    const auto alive = _alive;
    std::optional<Product> fresh;
    try {
        fresh = co_await _deps.freshProduct(product.productId);
    } catch (const std::exception& error) {
        log::warn(kOrderEditsLogTag, QStringLiteral("dish refresh failed"), describeError(error));
        co_return;
    }
    if (!fresh || !*alive || !same(orderId) || _state.order()->dispStatus != QStringLiteral("OPEN")) co_return;
    const auto calc = calculator();
    if (!calc) co_return;
    // Tried on a copy first: applyFreshTax() reports whether it applied something, and only then
    // is the real order mutated and the product list marked stale. No wait lies between the two
    // calls, so both see the same order.
    SaleDocument probe = *_state.order();
    if (!calc->applyFreshTax(probe, product, *fresh)) co_return;
    _state.mutate([&](SaleDocument& order) { calc->applyFreshTax(order, product, *fresh); });
    if (_deps.productListStale) _deps.productListStale();
}

// ---- tables and documents ----

QCoro::Task<void> RestaurantOrderEdits::tapTable(DiningTable table, QString areaName, bool occupied) {
    // An occupied table opens without the new-ticket dialog. A free one is selected only once the
    // dialog gives a ticket; closing it leaves the current table as it was.
    if (occupied) {
        co_await _state.selectTable(std::move(table), std::move(areaName));
        co_return;
    }
    const auto alive = _alive;
    std::optional<DefaultCustomerInfo> walkIn;
    if (_deps.walkInCustomer) {
        walkIn = co_await _deps.walkInCustomer();
        if (!*alive || !_host.isShown()) co_return;
    }
    NewTicketRequest request;
    request.customer = walkInCustomerChoice(walkIn);
    request.tableName = table.tableName;
    request.guests = 1;
    const std::optional<NewTicketResult> ticket = co_await _host.showNewTicket(std::move(request));
    if (!ticket || !*alive || !_host.isShown()) co_return;
    co_await _state.selectTable(std::move(table), std::move(areaName), ticket);
}

QCoro::Task<void> RestaurantOrderEdits::openLookedUpOrder(SaleDocument document) {
    const auto alive = _alive;
    const QString label = document.code && !document.code->isEmpty() ? *document.code : document.id;
    // Documents that are not orders go into the quick sale's cart, orders to their table. An order
    // needs a table id found in the current table list, or it ends in a message with nothing
    // opened.
    if (!isOrderDocument(document)) {
        // Another sale's lines in the quick sale's cart are never dropped unasked.
        if (_deps.cartHoldsOtherSale && _deps.cartHoldsOtherSale(document.id)) {
            const bool replace =
                co_await _host.confirm(edit_texts::replaceCartQuestion(label), edit_texts::keepCart(), edit_texts::replaceCart());
            if (!replace || !*alive || !_host.isShown()) co_return;
        }
        if (_deps.loadIntoCart) _deps.loadIntoCart(document);
        if (!_host.isShown()) co_return;
        _host.toast(edit_texts::invoiceOpened(label));
        if (goToQuickSale) goToQuickSale();
        co_return;
    }
    if (document.tableId.isEmpty()) {
        _host.toast(edit_texts::notLinkedToTable());
        co_return;
    }
    const auto& deps = _state.dependencies();
    const std::vector<DiningTable> tables = deps.tables ? deps.tables() : std::vector<DiningTable>{};
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [&](const DiningTable& t) { return t.tableId == document.tableId; });
    if (table == tables.end()) {
        const QString name =
            document.tableName && !document.tableName->isEmpty() ? *document.tableName : document.tableId;
        _host.toast(edit_texts::tableNotFound(name));
        co_return;
    }
    // The name stays empty if no area matches; the table is opened all the same.
    QString areaName;
    const std::vector<Area> areas = deps.areas ? deps.areas() : std::vector<Area>{};
    for (const Area& area : areas) {
        if (area.areaId == table->areaId) {
            areaName = area.areaName;
            break;
        }
    }
    // No ticket is passed, as for an occupied table in tapTable().
    co_await _state.selectTable(*table, areaName);
    if (*alive && _host.isShown() && selectTab) selectTab(Tab::tables);
}

}  // namespace vyk
