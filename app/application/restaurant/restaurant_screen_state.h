#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "application/restaurant/kitchen_marks_saver.h"
#include "application/restaurant/own_writes.h"
#include "application/restaurant/pending_order_edits.h"
#include "application/restaurant/restaurant_host.h"
#include "application/restaurant/save_chain.h"
#include "core/access_rules.h"
#include "core/permissions.h"
#include "core/pos_settings.h"
#include "core/restaurant/restaurant_controller.h"
#include "core/store_delete_rules.h"
#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/product_printer.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"
#include "domain/table_order/order_conflict.h"

namespace vyk {

class OrderConflict;
class ProviderContainer;
class SaveChain;
class TableOrderWriter;
class UnsavedKitchenMarks;
struct KitchenMarks;
struct OrderCodeAdopted;
struct SyncRejected;

/// The restaurant screen's state without its widgets: the selected table and
/// its open order, the one save chain through which every change is stored,
/// the reloads that keep the order in step with other terminals, and the
/// flows of the kitchen, paying, cancelling, splitting and table moves.
///
/// The order is a value: "the same order" is `orderSerial()`, bumped whenever
/// `_order` is replaced or cleared. Every flow checks it and `isShown` after
/// each wait, and drops its result when either changed.
class RestaurantScreenState : public QObject {
    Q_OBJECT
public:
    /// What the state reads when it needs it.
    struct Dependencies {
        std::function<std::shared_ptr<RestaurantController>()> controller{};
        /// The device settings; none while they load.
        std::function<std::optional<PosSettings>()> settings{};
        std::function<std::optional<SystemParams>()> params{};
        std::function<LookupViewer()> viewer{};
        std::function<StoreDeleteRules()> deleteRules{};
        std::function<bool()> canVoidOrder{};
        std::function<std::set<QString>()> printedTables{};
        std::function<std::set<QString>()> occupiedTables{};
        std::function<QCoro::Task<std::vector<ProductPrinter>>()> productPrinters{};
        std::function<std::set<QString>()> disabledPrinters{};
        std::function<std::vector<DiningTable>()> tables{};
        std::function<std::vector<Area>()> areas{};
        /// The store's walk-in customer id ("" when unknown).
        std::function<QString()> walkInCustomerId{};
        /// Prices the order for its (new) customer as the cart does.
        std::function<void(SaleDocument&)> repriceForCustomer{};
        std::function<DateTime()> clock{};
        /// The writer of the table orders, shared by every visit to the
        /// screen; a screen given none keeps one of its own.
        std::shared_ptr<TableOrderWriter> writer{};
    };

    RestaurantScreenState(Dependencies dependencies, RestaurantHost& host, QObject* parent = nullptr);
    ~RestaurantScreenState() override;

    /// The state over the container's providers: subscribes to the occupied
    /// set and the upload engine's events and starts the 3 s refresh.
    static std::unique_ptr<RestaurantScreenState> fromContainer(ProviderContainer& container, RestaurantHost& host);

    // ---- fields ----
    const std::optional<DiningTable>& table() const { return _table; }
    const std::optional<SaleDocument>& order() const { return _order; }
    std::uint64_t orderSerial() const { return _serial; }
    /// A save of the shown order's edits failed: they wait in the writer.
    bool unsaved() const;
    /// Kitchen tickets are printing: a Send or a cancellation of this visit,
    /// or a Send of the shown order from an earlier visit.
    bool sending() const;
    /// A Send of `orderId`, from any visit to the screen, is printing.
    bool sendInFlight(const QString& orderId) const;
    bool refreshing() const { return _refreshing; }
    bool mapExpanded() const { return _mapExpanded; }
    /// The compact layout's map toggle; the next table selection collapses it.
    void setMapExpanded(bool expanded);
    const std::optional<QString>& unlockedOrderId() const { return _unlockedOrderId; }
    const std::set<QString>& unlockedLineIds() const { return _unlockedLineIds; }
    /// A reduction of the line below what the kitchen has was allowed: later
    /// ones pass until another table is selected.
    void unlockLine(const QString& lineId) { _unlockedLineIds.insert(lineId); }
    /// The selected order's edits with their waits (see RestaurantOrderEdits).
    RestaurantHost& host() const { return _host; }
    const Dependencies& dependencies() const { return _deps; }
    std::optional<DateTime> bookedAtOf(const SaleDocument& order) const;
    bool servingOrder() const;
    std::optional<Decimal> pendingKitchen() const;

    // ---- saving and reloading ----
    /// Applies `change` to the selected order, then queues its save.
    void mutate(const std::function<void(SaleDocument&)>& change);
    /// Queues a save of the selected open order; completes when it ended.
    QCoro::Task<void> persist();
    /// Completes when every queued save has ended.
    QCoro::Task<void> waitForSaves();
    /// The reload before an action: true when there is an order to act on.
    QCoro::Task<bool> refreshOrderFromStore();
    QCoro::Task<void> selectTable(DiningTable table, QString areaName, std::optional<NewTicketResult> ticket = {});
    void clearSelection();
    /// The order panel's "Serving": a booked order is served from now.
    void markServing();
    /// The ticket of the selected order edited: customer and guests change; a
    /// serving order keeps its check-in, a booking takes the new time.
    void editTicket(const NewTicketResult& ticket);
    void adoptConflict(std::uint64_t serial, const OrderConflict& conflict);
    void adoptCurrent(std::uint64_t serial, const std::optional<SaleDocument>& stored);
    /// The 3 s tick (skipped once after a pointer-down).
    void tick();
    void pointerDown() { _pointerDown = true; }
    QCoro::Task<void> refreshQuietly();
    /// A save of the edits of `orderId` ended (queued by this screen, an
    /// earlier visit or the writer's retry): the shown copy takes what the
    /// store filled in, or the version that refused them.
    void editsSaved(std::uint64_t serial, const QString& orderId, const OrderEditsSave& save);
    /// A new set of occupied tables arrived.
    void occupiedTablesChanged(const std::set<QString>& occupied);
    void orderCodeAdopted(const OrderCodeAdopted& event);
    void syncRejected(const SyncRejected& event);

    // ---- flows ----
    QCoro::Task<void> sendToKitchen();
    /// Stores `marks` through this screen's copy when it holds their order,
    /// on the writer's queue: whether they are stored; none when the screen
    /// does not hold them.
    QCoro::Task<std::optional<bool>> storeMarksHere(std::shared_ptr<const KitchenMarks> marks);
    /// Prints the pending changes of `order` and marks them in it; the message
    /// and whether a mark was written. Saves nothing.
    QCoro::Task<std::pair<QString, bool>> printKitchenChanges(SaleDocument& order);
    bool canPayHere() const;
    bool canPrintProvisionalHere() const;
    bool isProvisionalPrinted(const SaleDocument& order) const;
    QCoro::Task<void> pay(std::optional<PaymentMethod> presetMethod = std::nullopt);
    /// Prints the provisional bill; `tableOrder` false for a share of the bill.
    QCoro::Task<void> printProvisional(SaleDocument order, bool tableOrder = true);
    /// One provisional bill per share, `ways` of them, while the screen lives.
    QCoro::Task<void> printShares(std::shared_ptr<bool> alive, SaleDocument share, int ways);
    QCoro::Task<void> cancelOrder();
    QCoro::Task<bool> passTableOrderGate(TableOrderEditAccess access, QString orderId, QString deniedText);
    QCoro::Task<void> moveTable();
    QCoro::Task<void> mergeTable();
    QCoro::Task<void> splitTable();
    QCoro::Task<void> splitBill();
    QCoro::Task<void> splitByItem();
    QCoro::Task<void> splitEqual();

    /// Whether the table picker offers `table`.
    static bool selectable(const DiningTable& table, const std::optional<QString>& currentTableId,
                           const std::optional<QString>& excludeTableId, bool allowOccupied, bool occupiedOnly,
                           const std::set<QString>& occupied);

signals:
    void changed();

private:
    struct PickedTable {
        DiningTable table;
        QString areaName;
    };
    bool same(std::uint64_t serial) const;
    void replaceOrder(std::optional<DiningTable> table, std::optional<SaleDocument> order);
    QCoro::Task<void> persistNow(std::uint64_t serial);
    /// A Send's changes, claimed on the stored order (Send without a claim
    /// when nothing is pending, or the store is out of reach).
    struct ClaimedSend {
        SaleDocument printable;  ///< the order to print, without the lines other terminals print
        std::optional<QString> claimId{};
    };
    /// Claims what the selected order has to print before it prints; none
    /// when the Send must stop (the screen went, the order kept changing).
    QCoro::Task<std::optional<ClaimedSend>> claimKitchenChanges();
    /// A claim whose print marked nothing leaves the selected order with a save of its own.
    void releaseKitchenClaim(const QString& claimId);
    /// Saves the kitchen marks put on the selected order, and the version
    /// another terminal saved meanwhile that got them again.
    QCoro::Task<void> persistKitchenMarks();
    /// Completes once a Send of the selected order that is printing has
    /// ended and its marks' save with it.
    QCoro::Task<void> waitForSend();
    /// A payment pressed for `orderId` waits for a Send of it that is
    /// printing; a press while one waits is the same payment. False when
    /// the payment goes no further: another press waits already, or the
    /// screen left the order meanwhile.
    QCoro::Task<bool> payAfterSend(QString orderId);
    /// An action pressed for `orderId`: a Send of it printing is waited for
    /// and the order read as stored. Whether the screen still shows that
    /// order to act on.
    QCoro::Task<bool> settleSend(QString orderId);
    /// A move that takes dishes away is being written: a Send pressed
    /// meanwhile waits for the returned completion before it reads.
    std::shared_ptr<SaveChain::Completion> beginMove();
    /// The queue the writes of the selected order wait in.
    std::shared_ptr<SaveChain> orderChain() const;
    QCoro::Task<void> reloadIfLeftElsewhere(std::uint64_t serial);
    /// What came of a cancellation's turn in the order's queue.
    struct Removal {
        bool ran = false;
        std::optional<QString> printMessage{};
        std::exception_ptr printFailure{};
        /// The cancellations the kitchen got, as marks on the order.
        std::shared_ptr<const KitchenMarks> printed{};
        /// The store did not remove the order.
        std::exception_ptr failure{};
    };
    /// Prints the cancellations of the shown order and removes it; run as
    /// a step of the order's queue.
    QCoro::Task<void> removeShownOrder(std::shared_ptr<RestaurantController> controller,
                                       std::shared_ptr<Removal> removal);
    /// The removal of the order shown as `serial` failed: the cashier is told.
    void tellNotCancelled(std::uint64_t serial, std::exception_ptr failure);
    /// The selected order as stored, read once the save chain is idle.
    struct StoredRead {
        enum class Outcome {
            moved,      ///< the screen left the order meanwhile (or went)
            failed,     ///< the store could not be read (logged with `failure`)
            overtaken,  ///< an edit of this screen was queued while it read
            read,
        };
        Outcome outcome = Outcome::moved;
        std::optional<SaleDocument> stored{};
    };
    QCoro::Task<StoredRead> readStoredOrder(std::uint64_t serial, QString failure);
    bool canLiveRefresh() const;
    /// The open shift, the stock and the invoice rules, each as the pay
    /// pipeline runs them; false when one stopped the payment.
    QCoro::Task<bool> passPayGuards(SaleDocument& document, bool selectedOrder, std::uint64_t serial);
    QCoro::Task<bool> passInvoiceRules(SaleDocument& document, bool selectedOrder, std::uint64_t serial);
    QCoro::Task<void> printInvoiceReceipt(const SaleDocument& invoice, std::optional<ReceiptChoice> choice);
    /// The verdict, receipt and QR claim after a payment; their failures are
    /// shown as themselves.
    /// `restTransferIntentId`: a transfer for the rest of a bill a kept
    /// transfer paid part of, claimed for the invoice too.
    QCoro::Task<void> afterPaid(SaleDocument invoice, std::optional<ReceiptChoice> choice, QString paidText,
                                std::optional<QString> restTransferIntentId = std::nullopt);
    /// Runs the write that pays: a walk-in customer on credit and a conflict
    /// are shown (each with its log line) and answer false.
    /// A transfer paid for a payment that was then not stored stays on the
    /// table's order.
    /// `restTransfer`: the transfer received for the rest of a bill a kept
    /// transfer paid part of, kept instead (the kept one stays kept).
    void keepPaidIntent(std::uint64_t serial, const SaleDocument& paying,
                        std::optional<QString> restTransfer = std::nullopt);
    /// A transfer received for an order the screen lost meanwhile (refused
    /// with `conflict`, or freed by the table feed): it goes with the dishes,
    /// to the order they were joined into, whose payment takes it.
    QCoro::Task<void> keepTransfer(std::uint64_t serial, SaleDocument paying, std::optional<OrderConflict> conflict);
    /// Marks `orderId` as the one whose payment dialogs are open, until the
    /// returned handle goes.
    std::shared_ptr<void> beginPaying(const QString& orderId);
    /// A payment that ended unpaid: a transfer received meanwhile is kept
    /// with the dishes; a table freed meanwhile is said to be paid elsewhere.
    QCoro::Task<void> endUnpaid(std::uint64_t serial, SaleDocument paying);
    /// `onConflict`, when given, handles a refusal instead of adopting it.
    QCoro::Task<bool> runPayingWrite(std::function<QCoro::Task<void>()> write, std::uint64_t serial, QString walkInLog,
                                     QString conflictLog,
                                     std::function<void(const OrderConflict&)> onConflict = nullptr);
    /// Payment dialog, assembly, debt limit and bank QR on `document`; none
    /// when any stopped it. A transfer kept for `document` is its bank part
    /// and its paid intent; a transfer received for the rest beside it goes
    /// to `restTransferIntentId`.
    QCoro::Task<std::optional<PaymentOutcome>> collectPayment(SaleDocument& document, std::uint64_t serial,
                                                              std::optional<PaymentMethod> presetMethod,
                                                              std::optional<QString>& restTransferIntentId);
    QCoro::Task<std::optional<PickedTable>> pickTable(QString title, QString confirmLabel, bool allowOccupied,
                                                      std::optional<QString> excludeTableId, bool occupiedOnly);
    /// Runs a table move, join or split; a refusal is logged and shown (a
    /// taken table by name, other conflicts adopted) and answers false.
    QCoro::Task<bool> runTableWrite(std::function<QCoro::Task<void>()> write, std::uint64_t serial, QString logText,
                                    QString tableName);
    std::shared_ptr<RestaurantController> controller() const { return _deps.controller(); }
    DateTime now() const { return _deps.clock ? _deps.clock() : DateTime::now(); }

    Dependencies _deps;
    RestaurantHost& _host;
    std::optional<DiningTable> _table;
    std::optional<SaleDocument> _order;
    std::uint64_t _serial = 0;
    std::optional<QString> _unlockedOrderId;
    std::set<QString> _unlockedLineIds;
    bool _mapExpanded = false;
    bool _sending = false;
    bool _refreshing = false;
    bool _pointerDown = false;
    std::shared_ptr<TableOrderWriter> _writer;
    /// The writes of this screen in flight, and the occupied set last heard
    /// while one ran (judged once they were applied).
    std::shared_ptr<OwnWrites> _ownWrites = std::make_shared<OwnWrites>();
    std::optional<std::set<QString>> _occupiedHeldBack;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    /// Prints whose marks are still being saved (see KitchenMarksSaver).
    std::shared_ptr<UnsavedKitchenMarks> _unsavedMarks;
    /// The order whose payment dialogs are open, and whether the table feed
    /// freed it meanwhile (the payment then says what happened).
    std::optional<QString> _payingOrderId;
    bool _leftWhilePaying = false;
    /// A Pay, a Cancel pressed while the order's ticket prints waits for it.
    bool _payWaitsForSend = false;
    bool _cancelWaitsForSend = false;
    std::vector<std::function<void()>> _teardown;
};

}  // namespace vyk
