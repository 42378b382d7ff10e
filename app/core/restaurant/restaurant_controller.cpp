/*
 * Runs the life of a table's open order: finding or creating it, saving, moving, merging,
 * splitting and taking payment. The operations that write take the order by value and change that
 * copy; the result becomes lasting only in the store call at their end, so a throw before it
 * leaves the stored orders as they were. Splits and part payments share takePicks, reduceLine and
 * _cloneLine, and amounts are recalculated after lines change and before the store is called.
 * Store, session, operator and clock are asked for through _readers at the time of use.
 */
#include "core/restaurant/restaurant_controller.h"

#include <algorithm>

#include "core/counter/counter_table_seller.h"
#include "core/session.h"
#include "domain/catalog/dining_table.h"
#include "domain/counter/counter_operator.h"
#include "domain/ids.h"
#include "domain/money.h"
#include "domain/sale/kitchen_printed.h"
#include "domain/sale/order_calculator.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_store.h"

namespace vyk {

namespace {

const QString kOpen = QStringLiteral("OPEN");

// The pointer leads into order.details, so inserting or erasing lines can invalidate it; look the
// line up again afterwards.
SaleLine* lineById(SaleDocument& order, const QString& lineId) {
    for (auto& line : order.details) {
        if (line.id == lineId) return &line;
    }
    return nullptr;
}

const SaleLine* lineById(const SaleDocument& order, const QString& lineId) {
    for (const auto& line : order.details) {
        if (line.id == lineId) return &line;
    }
    return nullptr;
}

/// `value` × part ÷ whole, multiplying first so a 12-unit box keeps whole units.
Decimal scaled(const Decimal& value, const Decimal& part, const Decimal& whole) {
    // A line with quantity zero has no ratio to scale by. The part is then taken one to one, which
    // also avoids dividing by zero.
    if (whole.isZero()) return part;
    return value * part / whole;
}

}  // namespace

RestaurantController::RestaurantController(Readers readers) : _readers(std::move(readers)) {
    // The clock is called without a test elsewhere, and an empty std::function would throw there.
    // The other readers may stay empty, since each use checks for that.
    if (!_readers.clock) _readers.clock = &DateTime::now;
}

// Asks the reader afresh for each operation and throws when there is no store. Callers hold the
// returned shared_ptr in a local, which keeps the store alive while they are suspended.
std::shared_ptr<TableOrderStore> RestaurantController::_store() const {
    auto store = _readers.store ? _readers.store() : nullptr;
    if (!store) throw std::runtime_error("no table-order store");
    return store;
}

std::optional<QString> RestaurantController::_operatorUser() const {
    const auto counterOperator = _readers.counterOperator ? _readers.counterOperator() : std::nullopt;
    if (!counterOperator) return std::nullopt;
    // The user id is preferred; the user name stands in only when the id is empty.
    return counterOperator->userId.isEmpty() ? counterOperator->userName : counterOperator->userId;
}

QString RestaurantController::newId() const {
    if (_readers.newId) return _readers.newId();
    const auto session = _readers.session ? _readers.session() : std::nullopt;
    return genNextId(session ? session->accountNo : QString());
}

// Without a calculator the amounts stay as they are, so a newly built order then keeps its default
// ones.
void RestaurantController::recalculate(SaleDocument& order) const {
    const auto calculator = _readers.calculator ? _readers.calculator() : nullptr;
    if (calculator) calculator->calculateAmounts(order);
}

// Returns the table's open order unchanged if there is one. Otherwise it only builds a new order
// in memory: nothing is stored until the caller saves it. The parameters are values because they
// are read after a suspension, when a caller's references might be gone.
QCoro::Task<SaleDocument> RestaurantController::loadOrCreate(DiningTable table, QString areaName) {
    const auto store = _store();
    auto found = co_await store->findOpenByTable(table.tableId);
    if (found) co_return *found;

    const auto session = _readers.session ? _readers.session() : std::nullopt;
    const auto counterOperator = _readers.counterOperator ? _readers.counterOperator() : std::nullopt;
    const DateTime now = _readers.clock();
    SaleDocument order{
        .id = newId(),
        .accountId = session ? session->accountId : QString(),
        .accountNo = session ? session->accountNo : QString(),
        .locationId = session ? session->locationId : QString(),
        .storeId = session ? session->storeId : QString(),
        .dispStatus = kOpen,
        .checkinDate = now,
        .areaId = table.areaId,
        .areaName = areaName,
        .tableId = table.tableId,
        .tableName = table.tableName,
        .updDttm = now,
    };
    // The counter operator takes precedence over the session's user; with neither, both fields
    // stay unset.
    if (counterOperator) {
        order.updUser = _operatorUser();
        order.invoiceFullName = counterOperator->displayName();
    } else if (session) {
        order.updUser = session->username;
        order.invoiceFullName = session->displayName();
    }
    co_return order;
}

// Looks up by table and not by the order's id, so the result may be a different order that has
// since been opened on that table, or none when the table has no open order.
QCoro::Task<std::optional<SaleDocument>> RestaurantController::current(SaleDocument order) {
    const auto store = _store();
    co_return co_await store->findOpenByTable(order.tableId);
}

QCoro::Task<std::optional<SaleDocument>> RestaurantController::findOpen(
    std::vector<QString> tableIds, std::function<bool(const SaleDocument&)> wanted) {
    const auto store = _store();
    // Tables are asked one after another in the given order, and the first match ends the search.
    // An empty list gives none.
    for (const QString& tableId : tableIds) {
        std::optional<SaleDocument> found = co_await store->findOpenByTable(tableId);
        if (found && wanted(*found)) co_return found;
    }
    co_return std::nullopt;
}

QCoro::Task<SaleDocument> RestaurantController::save(SaleDocument order) {
    const auto store = _store();
    co_return co_await store->saveOpen(std::move(order));
}

QCoro::Task<void> RestaurantController::cancel(SaleDocument order) {
    const auto store = _store();
    // A stored order of another version was changed unseen: refused as stale.
    const std::optional<std::int64_t> version = order.version > 0 ? std::optional(order.version) : std::nullopt;
    co_await store->remove(order.id, version);
}

QCoro::Task<SaleDocument> RestaurantController::moveTable(SaleDocument order, DiningTable target, QString areaName) {
    const auto store = _store();
    auto taken = co_await store->findOpenByTable(target.tableId);
    // Finding this same order on the target is no conflict. Another order there is handed over
    // inside the exception, so the caller can tell which one holds the table.
    if (taken && taken->id != order.id) throw OrderConflict(OrderConflictKind::tableTaken, std::move(taken));
    order.tableId = target.tableId;
    order.tableName = target.tableName;
    order.areaId = target.areaId;
    order.areaName = areaName;
    co_return co_await store->saveOpen(std::move(order));
}

// Joins the source table's open order into this one and stores the result in a single step. Gives
// none when the source table has no open order or holds this very order.
QCoro::Task<std::optional<SaleDocument>> RestaurantController::mergeFromTable(SaleDocument order,
                                                                              QString sourceTableId) {
    const auto store = _store();
    const auto source = co_await store->findOpenByTable(sourceTableId);
    if (!source || source->id == order.id) co_return std::nullopt;
    // An order counts one kept transfer: two are never joined into one.
    if (source->keptTransfer && order.keptTransfer && source->keptTransfer->intentId != order.keptTransfer->intentId)
        throw TransfersNotJoined(order.keptTransfer->intentId, source->keptTransfer->intentId);
    // A terminal printing the source's dishes keeps them while they go.
    order.kitchenClaims.insert(order.kitchenClaims.end(), source->kitchenClaims.begin(), source->kitchenClaims.end());
    // The source's lines go in front: A and B joined to an order holding C give A, B, C.
    order.details.insert(order.details.begin(), source->details.begin(), source->details.end());
    // What the source keeps for its dishes goes with them: the cancellations
    // the kitchen has yet to print, and a transfer received for them.
    order.kitchenCancelled.insert(order.kitchenCancelled.end(), source->kitchenCancelled.begin(),
                                  source->kitchenCancelled.end());
    // Nothing is lost by overwriting: if both orders keep a transfer, the check above has made
    // sure that it is the same intent.
    if (source->keptTransfer) order.keptTransfer = source->keptTransfer;
    recalculate(order);
    // One store step: a join cut short (a terminal killed, the serving one
    // gone) must not leave the source's lines on both tables.
    const QString sourceId = source->id;
    // These values are copied now because the order is moved into the store call, yet the handling
    // of a refusal still needs them.
    const QString orderId = order.id;
    const QString tableId = order.tableId;
    const bool neverStored = order.version == 0;
    std::optional<OrderConflict> refused;
    try {
        co_return co_await store->saveJoined(std::move(order), sourceId, source->version);
    } catch (const OrderConflict& conflict) {
        // A stored order tells by its id which of the two was refused.
        if (conflict.order()) throw;
        // The conflict is kept for later because co_await is not allowed inside a catch handler,
        // and finding out which order was refused takes another store lookup.
        refused = conflict;
    }
    // Refused for an order without a row: this one (removed elsewhere) or
    // the other. This one never stored, or still stored, the other went.
    if (!neverStored) {
        const auto own = co_await store->findOpenByTable(tableId);
        // This order is no longer the one open on its table, so the refusal concerned it and is
        // passed on as it came.
        if (!own || own->id != orderId) throw *refused;
    }
    // What remains is the source: it is reported as stale, with the copy read at the start of the
    // merge.
    throw OrderConflict(OrderConflictKind::stale, *source);
}

// Takes `quantity` off the line and returns how much of the removed part had already been printed.
// The remainder keeps as much of the printed count as it can hold: 2 off a line of 5 with 4
// printed leaves 3, all printed, and returns 1. The caller must not ask for more than the line
// has, or the rest turns negative; takePicks limits it beforehand.
Decimal RestaurantController::reduceLine(SaleLine& line, const Decimal& quantity) {
    const Decimal old = line.quantity;
    const Decimal rest = old - quantity;
    // Scaled against the old quantity: a base quantity of 60 for 5 becomes 60 × 3 ÷ 5 = 36 when 3
    // remain.
    line.baseQuantity = scaled(line.baseQuantity, rest, old);
    line.issueQuantity = scaled(line.issueQuantity, rest, old);
    line.quantity = rest;
    const Decimal keptPrinted = std::min(rest, line.printedQuantity);
    const Decimal takenPrinted = line.printedQuantity - keptPrinted;
    line.printedQuantity = keptPrinted;
    // A printer that took a half-delivered change keeps at most the rest too.
    OrderedTextMap kept;
    // A held amount that cannot be parsed counts as zero. With 3 left, a printer holding 4 is cut
    // to 3 and one holding 2 keeps 2.
    for (const auto& [printer, held] : line.kitchenPrinted)
        kept.insert(printer, std::min(rest, Decimal::tryParse(held).value_or(Decimal())).toString());
    line.kitchenPrinted = kept;
    return takenPrinted > Decimal() ? takenPrinted : Decimal();
}

namespace {

/// What each printer holds of the part taken off `before`, now `after`.
OrderedTextMap takenKitchenPrinted(const SaleLine& before, const SaleLine& after) {
    OrderedTextMap taken;
    for (const auto& [printer, held] : before.kitchenPrinted) {
        const Decimal had = Decimal::tryParse(held).value_or(Decimal());
        // The printer's share of the removed part is the difference: 4 held before and 3 after the
        // reduction give 1 for the part taken off.
        const Decimal left = printerHolds(after.kitchenPrinted, printer);
        taken.insert(printer, (had - left).toString());
    }
    return taken;
}

}  // namespace

// Takes the picked quantities off the order and, if `taken` is given, adds them there as new
// lines. Unknown lines and quantities of zero or less are skipped. With `sharePrinted` the printed
// counts are divided between both parts; otherwise a copy keeps the counts _cloneLine gave it.
// Amounts are not recalculated here, so the callers do that afterwards.
void RestaurantController::takePicks(SaleDocument& order, const std::vector<LinePick>& picks, SaleDocument* taken,
                                     bool sharePrinted) const {
    for (const auto& pick : picks) {
        // Looked up anew for each pick, since an earlier one may have erased or shrunk lines.
        // Picks of 3 and then 4 from a line of 5 take 3 and then the remaining 2.
        SaleLine* line = lineById(order, pick.lineId);
        if (!line) continue;
        const Decimal quantity = std::min(pick.quantity, line->quantity);
        if (quantity <= Decimal()) continue;
        // The copy must come before the reduction, because _cloneLine scales by the line's full
        // quantity: 2 of 5 with a base quantity of 60 get 24, and reduceLine leaves the other 36.
        SaleLine copy = _cloneLine(*line, quantity);
        if (quantity < line->quantity) {
            const SaleLine before = *line;
            const Decimal printed = reduceLine(*line, quantity);
            if (sharePrinted) {
                copy.printedQuantity = printed;
                copy.kitchenPrinted = takenKitchenPrinted(before, *line);
            }
        } else {
            if (sharePrinted) {
                copy.printedQuantity = line->printedQuantity;
                copy.kitchenPrinted = line->kitchenPrinted;
            }
            // Taken whole: not a kitchen cancellation, the dish goes on elsewhere.
            const QString lineId = line->id;
            // The id is compared through a copy because erasing shifts the elements, and `line`
            // may point at another line before the pass is over.
            std::erase_if(order.details, [&](const SaleLine& each) { return each.id == lineId; });
        }
        if (taken) taken->details.push_back(std::move(copy));
    }
}

// Moves the picked quantities to a new order on the target table. Both orders are changed in
// memory first and handed to the store together.
QCoro::Task<TableSplit> RestaurantController::splitToTable(SaleDocument order, std::vector<LinePick> picks,
                                                           DiningTable target, QString areaName) {
    const auto store = _store();
    const auto session = _readers.session ? _readers.session() : std::nullopt;
    // The order's customer on the target table; no guests, no seller.
    SaleDocument moved = _childHeader(order);
    moved.areaId = target.areaId;
    moved.areaName = areaName;
    moved.tableId = target.tableId;
    moved.tableName = target.tableName;
    moved.numOfGuest = 0;
    moved.invoiceFullName.reset();
    moved.updUser = session ? std::optional(session->username) : std::nullopt;
    moved.updDttm = moved.checkinDate;
    // Printed counts travel with the dishes, so a dish partly sent to the kitchen keeps its
    // printed and unprinted portions across the two orders.
    takePicks(order, picks, &moved, true);
    recalculate(order);
    recalculate(moved);

    // One store step: a split cut short (a terminal killed, the serving one
    // gone) must not leave the moved lines on both tables.
    SplitOrders stored = co_await store->saveSplit(std::move(moved), std::move(order));
    co_return TableSplit{.moved = std::move(stored.moved), .rest = std::move(stored.rest)};
}

// Copies a line under a new id with base and issue quantities in proportion to `quantity`. The
// source line must still have its undivided quantity.
SaleLine RestaurantController::_cloneLine(const SaleLine& line, const Decimal& quantity) const {
    return SaleLine{
        .id = newId(),
        .productId = line.productId,
        .productCode = line.productCode,
        .productType = line.productType,
        .productName = line.productName,
        .productCategoryId = line.productCategoryId,
        .categoryName = line.categoryName,
        .baseUnitId = line.baseUnitId,
        .productUnitId = line.productUnitId,
        .baseUnitName = line.baseUnitName,
        .unitName = line.unitName,
        .quantity = quantity,
        .baseQuantity = scaled(line.baseQuantity, quantity, line.quantity),
        .issueQuantity = scaled(line.issueQuantity, quantity, line.quantity),
        .productPrice = line.productPrice,
        .price = line.price,
        .wholesalePrice = line.wholesalePrice,
        .reductionPrice = line.reductionPrice,
        .reductionPercent = line.reductionPercent,
        .taxPercent = line.taxPercent,
        .taxCategoryId = line.taxCategoryId,
        .printedQuantity = quantity,
        .description = line.description,
        .customFields = line.customFields,
    };
}

// Starts a separate order with its own id and the current time, but the same customer and table.
// Lines, discounts and surcharges are left to the callers, because a split, a part bill and an
// equal share each treat them differently.
SaleDocument RestaurantController::_childHeader(const SaleDocument& order) const {
    return SaleDocument{
        .id = newId(),
        .accountId = order.accountId,
        .accountNo = order.accountNo,
        .locationId = order.locationId,
        .storeId = order.storeId,
        .customerId = order.customerId,
        .customerCategoryId = order.customerCategoryId,
        .customerName = order.customerName,
        .customerCode = order.customerCode,
        .customerPhone = order.customerPhone,
        .customerAddress = order.customerAddress,
        .dispStatus = kOpen,
        .checkinDate = _readers.clock(),
        .areaId = order.areaId,
        .areaName = order.areaName,
        .tableId = order.tableId,
        .tableName = order.tableName,
        .numOfGuest = order.numOfGuest,
        .updUser = order.updUser,
        .invoiceFullName = order.invoiceFullName,
    };
}

// Builds the bill for the picked quantities without touching the order. The lines come off the
// order only in commitPartialPaid, which must get the same picks for the bill and the rest to
// match.
SaleDocument RestaurantController::extractChild(const SaleDocument& order, const std::vector<LinePick>& picks) const {
    SaleDocument child = _childHeader(order);
    // Only the percentages carry over here; the order's fixed reduction and surcharge amounts are
    // not copied to the part bill.
    child.reductionPercent = order.reductionPercent;
    child.surchargePercent = order.surchargePercent;
    for (const auto& pick : picks) {
        const SaleLine* line = lineById(order, pick.lineId);
        if (!line) continue;
        const Decimal quantity = std::min(pick.quantity, line->quantity);
        if (quantity > Decimal()) child.details.push_back(_cloneLine(*line, quantity));
    }
    recalculate(child);
    return child;
}

// Rounds down to two decimals: 10 over 3 gives 3.33, so three shares make 9.99 rather than more
// than 10.
Decimal RestaurantController::_share2(const Decimal& amount, int n) {
    return Money::roundDown(Money::div(amount, Decimal(n)), 2);
}

SaleDocument RestaurantController::buildShare(const SaleDocument& order, int parts) const {
    // Zero or negative parts count as one, which keeps the divisor valid.
    const int n = parts > 0 ? parts : 1;
    SaleDocument share = _childHeader(order);
    share.reductionPercent = order.reductionPercent;
    share.surchargePercent = order.surchargePercent;
    // A fixed amount has to be divided among the shares, whereas a percentage is copied whole
    // because it applies to the share's smaller lines.
    share.reductionAmount = order.reductionAmount > Decimal() ? _share2(order.reductionAmount, n) : Decimal();
    share.surchargeAmount = order.surchargeAmount > Decimal() ? _share2(order.surchargeAmount, n) : Decimal();
    for (const auto& line : order.details) {
        const Decimal quantity = _share2(line.quantity, n);
        // A quantity too small to divide disappears from the share: 0.02 over 3 rounds down to
        // 0.00.
        if (quantity > Decimal()) share.details.push_back(_cloneLine(line, quantity));
    }
    recalculate(share);
    return share;
}

QCoro::Task<PartialPayment> RestaurantController::commitPartialPaid(SaleDocument order, std::vector<LinePick> picks,
                                                                    SaleDocument child) {
    const auto store = _store();
    if (_readers.stampWorkSession) _readers.stampWorkSession(child);
    // The child already holds the paid lines, so the copies are discarded and only the reduction
    // of the order matters.
    takePicks(order, picks, nullptr, false);
    recalculate(order);
    // One store step: the invoice and the rest (or its removal) are written
    // together or not at all, so a refusal leaves the table as it was.
    PaidPart part = co_await store->finalizePart(std::move(child), std::move(order));
    co_return PartialPayment{.invoice = std::move(part.invoice), .rest = std::move(part.rest)};
}

QCoro::Task<SaleDocument> RestaurantController::finalizePaid(SaleDocument order) {
    const auto store = _store();
    if (_readers.stampWorkSession) _readers.stampWorkSession(order);
    const auto counterOperator = _readers.counterOperator ? _readers.counterOperator() : std::nullopt;
    const bool picked = _readers.sellerPicked && _readers.sellerPicked().contains(order.id);
    // Worked out before the two fields below are overwritten, since the order itself is one of the
    // inputs. `picked` tells whether a seller was chosen for this order's id.
    auto [seller, sellerName] = counterTableSeller(order, counterOperator, picked);
    order.updUser = seller;
    order.invoiceFullName = sellerName;
    // Which terminal was printing which dish means nothing on a paid bill:
    // it is not uploaded with the invoice.
    order.kitchenClaims.clear();
    co_return co_await store->finalizePaid(std::move(order));
}

}  // namespace vyk
