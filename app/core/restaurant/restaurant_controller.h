#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class OrderCalculator;
class TableOrderStore;
struct CounterOperator;
struct DiningTable;
struct Session;

/// A quantity to take from one line of an order, named by the line's id.
struct LinePick {
    QString lineId{};
    Decimal quantity{};
};

/// What splitting lines off to another table stored: the new order of the
/// target table, and the rest of the order (none when it was removed).
struct TableSplit {
    SaleDocument moved{};
    std::optional<SaleDocument> rest{};
};

/// What a partial payment stored: the paid invoice of the picked lines, and
/// the rest of the order (none when nothing was left and it was removed).
struct PartialPayment {
    SaleDocument invoice{};
    std::optional<SaleDocument> rest{};
};

/// A join refused because both orders keep a transfer received for their
/// dishes: an order counts one, and neither may be dropped.
class TransfersNotJoined : public std::runtime_error {
public:
    TransfersNotJoined(const QString& keptIntentId, const QString& joinedIntentId)
        : std::runtime_error(("both tables keep a transfer: " + keptIntentId + ", " + joinedIntentId).toStdString()) {}
};

/// The restaurant screen's single writer of table orders. Holds no state:
/// every call reads the store, session, calculator and counter operator
/// through its readers at that moment, so a new LAN role applies from the next
/// call on.
///
/// Works on copies: the documents it is given are never changed; each write
/// gives back what the store accepted, so a refused write leaves the caller's
/// order as it was. Store errors (OrderConflict, LanServerUnreachable,
/// WalkInLoanRejected) pass through unchanged.
class RestaurantController {
public:
    struct Readers {
        std::function<std::shared_ptr<TableOrderStore>()> store{};
        std::function<std::optional<Session>()> session{};
        std::function<std::shared_ptr<const OrderCalculator>()> calculator{};
        std::function<std::optional<CounterOperator>()> counterOperator{};
        /// Ids of the orders whose seller was picked by hand.
        std::function<std::set<QString>()> sellerPicked{};
        /// Stamps the open work shift (and the cashier's name when blank).
        std::function<void(SaleDocument&)> stampWorkSession{};
        std::function<DateTime()> clock{};
        /// New order and line ids; genNextId with the account number when empty.
        std::function<QString()> newId{};
    };

    explicit RestaurantController(Readers readers);

    /// The table's open order, or a new unsaved one.
    QCoro::Task<SaleDocument> loadOrCreate(DiningTable table, QString areaName);
    /// The stored open order of the order's table, or none.
    QCoro::Task<std::optional<SaleDocument>> current(SaleDocument order);
    /// The first stored open order of `tableIds`, read in turn, that `wanted`
    /// accepts; none when no table has one.
    QCoro::Task<std::optional<SaleDocument>> findOpen(std::vector<QString> tableIds,
                                                      std::function<bool(const SaleDocument&)> wanted);
    /// The order as stored (new version, code filled in).
    QCoro::Task<SaleDocument> save(SaleDocument order);
    /// Removes the order, refused when the stored one has another version.
    QCoro::Task<void> cancel(SaleDocument order);
    /// The order on the target table, as stored. A target that holds another
    /// open order is refused with OrderConflict tableTaken; nothing is written.
    QCoro::Task<SaleDocument> moveTable(SaleDocument order, DiningTable target, QString areaName);
    /// The order with the source table's lines in front, stored together with
    /// the removal of the source order (both or neither); none when the source
    /// table has no open order. Refused with TransfersNotJoined, nothing
    /// written, when both orders keep a transfer.
    QCoro::Task<std::optional<SaleDocument>> mergeFromTable(SaleDocument order, QString sourceTableId);
    /// Moves the picked quantities to a new order on the target table, stored
    /// together with the rest of the order (both or neither).
    QCoro::Task<TableSplit> splitToTable(SaleDocument order, std::vector<LinePick> picks, DiningTable target,
                                         QString areaName);
    /// A child of the picked quantities; nothing is saved.
    SaleDocument extractChild(const SaleDocument& order, const std::vector<LinePick>& picks) const;
    /// One of `parts` equal shares (a full copy for 0 or less); nothing is saved.
    SaleDocument buildShare(const SaleDocument& order, int parts) const;
    /// Takes the picks off the order and finalizes the paid child together
    /// with the reduced rest (version-checked; removed when emptied) in one
    /// store step: a refusal or failure of either writes neither.
    QCoro::Task<PartialPayment> commitPartialPaid(SaleDocument order, std::vector<LinePick> picks, SaleDocument child);
    /// The invoice of a table paid in full.
    QCoro::Task<SaleDocument> finalizePaid(SaleDocument order);

    /// "Take `quantity` off this line": the line keeps the rest with its base
    /// and issue quantities scaled, and at most the rest as printed; gives the
    /// printed quantity that went with the part taken. Zero rest: the caller
    /// drops the line.
    static Decimal reduceLine(SaleLine& line, const Decimal& quantity);
    /// Amount ÷ n floored at 2 places.
    static Decimal _share2(const Decimal& amount, int n);

private:
    std::shared_ptr<TableOrderStore> _store() const;
    std::optional<QString> _operatorUser() const;
    SaleLine _cloneLine(const SaleLine& line, const Decimal& quantity) const;
    SaleDocument _childHeader(const SaleDocument& order) const;
    QString newId() const;
    void recalculate(SaleDocument& order) const;
    /// Applies the picks to `order`; each taken part goes to `taken` (when
    /// given) with `printedOf` deciding its printed quantity.
    void takePicks(SaleDocument& order, const std::vector<LinePick>& picks, SaleDocument* taken,
                   bool sharePrinted) const;

    Readers _readers;
};

}  // namespace vyk
