#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <QObject>
#include <QPointer>
#include <QString>

#include "application/restaurant/kitchen_claims.h"
#include "application/restaurant/kitchen_marks.h"
#include "application/restaurant/kitchen_marks_saver.h"
#include "application/restaurant/pending_order_edits.h"
#include "application/restaurant/save_chain.h"

namespace vyk {

class RestaurantController;
class RestaurantScreenState;

namespace db {
class PosDatabase;
}

/// The writes of this terminal's table orders, for as long as the
/// application runs: a queue per order that every change of it goes through,
/// one at a time in the order asked, whichever visit to the restaurant screen
/// asked for it; and what must outlive a visit and the process with it.
///
/// A screen shows and asks: the visit that printed a ticket may be gone when
/// its marks are stored, and the next visit to the table finds the marks
/// waiting here. Marks not stored yet, and edits whose save failed, are
/// written to this terminal's database at once, under the store they belong
/// to, and tried again until stored, after a restart too.
class TableOrderWriter : public QObject {
    Q_OBJECT
public:
    /// The store whose table orders a writer writes.
    struct Store {
        QString accountId;
        QString locationId;
        bool operator==(const Store&) const = default;
    };

    /// What the writer reads when it stores marks on its own.
    struct Readers {
        std::function<std::shared_ptr<RestaurantController>()> controller{};
        std::function<std::set<QString>()> occupiedTables{};
        /// The store signed in now; the writer writes only while it is its own.
        std::function<Store()> signedIn{};
    };

    /// A writer that keeps what it has not stored in memory only (a screen
    /// made on its own).
    TableOrderWriter();
    /// A writer of `store`'s table orders whose marks and edits not stored
    /// yet are kept in `database` too; the ones a previous run left are
    /// tried again at once.
    TableOrderWriter(std::shared_ptr<db::PosDatabase> database, Store store, Readers readers);
    ~TableOrderWriter() override;

    /// The queue the writes of `orderId` wait in, one after the other. Asked
    /// for at each write, never kept: an idle queue may be let go.
    std::shared_ptr<SaveChain> chainOf(const QString& orderId);
    /// The queue a save of `marks` waits in: that of the order the screen
    /// shows when it holds the printed lines, else the printed order's.
    std::shared_ptr<SaveChain> chainForMarks(const KitchenMarks& marks);
    /// Completes once the writes queued so far, of every order, have ended.
    QCoro::Task<void> idle();
    /// This terminal's id in the kitchen claims it stores.
    const QString& kitchenClaimTerminal() const { return _claimTerminal; }
    /// The marks of prints not stored yet.
    const std::shared_ptr<UnsavedKitchenMarks>& unsavedMarks() const { return _unsavedMarks; }

    /// The screen that shows the table orders now (the last made): the
    /// marks and bill marks go on its copy when it holds their order.
    void attach(RestaurantScreenState* screen);
    void detach(RestaurantScreenState* screen);
    RestaurantScreenState* screen() const { return _screen.data(); }

    /// The Send of `orderId` being printed, if any: Send, Pay and Cancel
    /// pressed meanwhile, from any visit, wait for it.
    std::shared_ptr<SaveChain::Completion> sendOf(const QString& orderId) const;
    /// `done` ends the Send of `orderId`; `sendChanged` tells when it begins
    /// and when it ends.
    void beginSend(const QString& orderId, std::shared_ptr<SaveChain::Completion> done);
    /// A move that takes dishes away from `orderId` (a split, a part
    /// payment), from the moment it is confirmed until it is written: a Send
    /// waits for it before it reads the order.
    std::shared_ptr<SaveChain::Completion> moveOf(const QString& orderId) const;
    void beginMove(const QString& orderId, std::shared_ptr<SaveChain::Completion> done);

    /// A provisional bill of `orderId` printed whose mark is not stored yet.
    bool billMarkPending(const QString& orderId) const;

    /// `order` was edited: the copy its next save stores, whichever visit
    /// queued that save and whether or not the visit is still there.
    void edit(const SaleDocument& order) { _edits.edit(order); }
    /// A save of the order's edits failed and none stored them since.
    bool unsaved(const QString& orderId) const { return _edits.unsaved(orderId); }
    /// A visit shows `current`, its order as stored: the edits not stored
    /// yet made on that version, or on the version a save of ours stored
    /// without an answer, to show and store; dropped when another terminal
    /// changed the order since, as a screen drops its copy then.
    std::optional<SaleDocument> adoptEdits(const SaleDocument& current);
    /// `current` is what a save of this terminal stored without an answer.
    bool storedByUnanswered(const SaleDocument& current) const { return _edits.storedByUnanswered(current); }
    /// `current` is the version the last save of this terminal stored of its
    /// order (an edit, a kitchen or bill mark, a retry): no other terminal's.
    bool storedHere(const SaleDocument& current) const;
    /// Stores the edits of `orderId` waiting now; run as a step of the queue.
    /// When the save fails they wait and are tried again until stored.
    static QCoro::Task<OrderEditsSave> storeEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                                  std::shared_ptr<RestaurantController> controller);
    /// Before a write that takes the order of `tableId` away (a join): its
    /// edits waiting here are stored once more and the marks being written
    /// on it end, so the write takes them along instead of leaving them to a
    /// save that would find the order gone.
    static QCoro::Task<void> settleTable(QPointer<TableOrderWriter> writer, QString tableId,
                                         std::shared_ptr<RestaurantController> controller);

    /// How a marks' save reaches the copy that holds their order now: the
    /// screen's, or the edits waiting here.
    KitchenMarksSaver::OnScreen onScreen(std::shared_ptr<RestaurantController> controller);
    /// Stores `marks` now and, while that fails, again later.
    KitchenMarksSaver saver(std::shared_ptr<RestaurantController> controller,
                            std::function<std::set<QString>()> occupiedTables);

signals:
    /// A Send of `orderId` began or ended: the screen showing it repaints.
    void sendChanged(const QString& orderId);

private:
    static QCoro::Task<void> tellSendEnded(QPointer<TableOrderWriter> writer, QString orderId,
                                           std::shared_ptr<SaveChain::Completion> done);
    static QCoro::Task<void> retryEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                        std::weak_ptr<RestaurantController> controller);
    static QCoro::Task<std::optional<bool>> storeOnScreen(QPointer<TableOrderWriter> writer,
                                                          std::shared_ptr<RestaurantController> controller,
                                                          std::shared_ptr<const KitchenMarks> marks);
    static QCoro::Task<std::optional<bool>> storeWithEdits(QPointer<TableOrderWriter> writer,
                                                           std::shared_ptr<RestaurantController> controller,
                                                           std::shared_ptr<const KitchenMarks> marks);
    /// This writer's store is the one signed in: its writes may run.
    bool signedInHere() const;
    void readJournals();
    void writeJournal(const std::vector<std::shared_ptr<const KitchenMarks>>& marks);
    void writeEditsJournal();
    void retryJournal();

    std::map<QString, std::shared_ptr<SaveChain>> _chains;
    std::shared_ptr<UnsavedKitchenMarks> _unsavedMarks = std::make_shared<UnsavedKitchenMarks>();
    std::shared_ptr<db::PosDatabase> _database;
    Store _store;
    Readers _readers;
    /// The edits journal holds something.
    bool _editsJournaled = false;
    QPointer<RestaurantScreenState> _screen;
    std::map<QString, std::shared_ptr<SaveChain::Completion>> _sends;
    std::map<QString, std::shared_ptr<SaveChain::Completion>> _moves;
    PendingOrderEdits _edits;
    /// Orders whose failed edits are being tried again.
    std::set<QString> _retryingEdits;
    QString _claimTerminal = KitchenClaims::newTerminal();
    /// The version the last save of this terminal stored, by order.
    std::map<QString, std::int64_t> _storedHere;
};

}  // namespace vyk
