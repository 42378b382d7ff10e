#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include <optional>

#include <QString>

#include "domain/sale/sale_document.h"
#include "domain/table_order/order_conflict.h"

namespace vyk {

/// Copies onto `edited` what a save of the table order fills in: its
/// version, code, token and server id, from `stored`.
void keepStoredFields(const SaleDocument& stored, SaleDocument& edited);
/// `order` without what the store fills in on each save (version, code,
/// token, remote id, update time): the order as the waiter left it.
SaleDocument withoutStoreStamps(SaleDocument order);

/// What one save of an order's edits came to.
struct OrderEditsSave {
    enum class Outcome {
        nothing,  ///< no edits waited
        stored,
        refused,  ///< another terminal changed or ended the order: the edits are dropped
        failed,   ///< the store out of reach: the edits wait and are tried again
    };
    Outcome outcome = Outcome::nothing;
    std::optional<SaleDocument> stored{};
    std::optional<OrderConflict> conflict{};
    /// Refused: the copy whose edits were dropped.
    std::optional<SaleDocument> dropped{};
};

/// The edits of table orders not stored yet, by order: the copy the next
/// save stores, kept for as long as the application runs whichever visit to
/// the screen made it, and whether a save of it failed.
class PendingOrderEdits {
public:
    /// The copy a save takes, and which edit it is.
    struct Taken {
        SaleDocument order;
        std::uint64_t revision = 0;
    };

    /// `order` was edited: the copy the next save of it stores.
    void edit(const SaleDocument& order);
    /// The copy a save of `orderId` takes now, if any is waiting.
    std::optional<Taken> toStore(const QString& orderId) const;
    /// The save of `revision` stored `stored`: forgotten, unless edited since;
    /// the newer copy then takes what the store filled in.
    void stored(const QString& orderId, std::uint64_t revision, const SaleDocument& stored);
    /// The save of `sent` failed: its edits wait, marked unsaved. Its answer
    /// may be what was lost, not its write.
    void failed(const QString& orderId, const Taken& sent);
    /// `current`, the version that refused a save, is what a save whose
    /// answer never came stored: that save counts as stored (see stored()),
    /// and is not taken for another terminal's change.
    bool storedUnanswered(const QString& orderId, const SaleDocument& current);
    void drop(const QString& orderId);
    bool holds(const QString& orderId) const { return _byOrder.contains(orderId); }
    /// The orders of `tableId` whose edits wait.
    std::vector<QString> ordersOnTable(const QString& tableId) const;
    /// A save of the order's edits failed and none stored them since.
    bool unsaved(const QString& orderId) const;
    /// `current` is the version a save of this terminal stored whose answer
    /// never came: no other terminal's change.
    bool storedByUnanswered(const SaleDocument& current) const;
    /// `current`, a stored copy of its order, is shown again: the edits made
    /// on that version, which it then shows. When it is the version a save
    /// whose answer was lost stored, that save counts as stored and the
    /// edits made since are kept on it; edits made on another version
    /// (another terminal changed the order since) are dropped.
    std::optional<SaleDocument> adopt(const SaleDocument& current);

    /// Edits whose save failed, as they wait to be tried again, with the
    /// copies sent without an answer: what a restart must find.
    struct Waiting {
        SaleDocument order;
        std::vector<SaleDocument> unanswered{};
    };
    std::vector<Waiting> waiting() const;
    /// Edits a previous run left waiting: tried again as after a failed save.
    void restore(Waiting waiting);
    /// Told after every change, to keep what waits where a restart finds it.
    void setJournal(std::function<void(const PendingOrderEdits&)> journal) { _journal = std::move(journal); }

private:
    /// The save without an answer that stored `current`, if any.
    const Taken* unansweredStoring(const QString& orderId, const SaleDocument& current) const;

    struct Pending {
        SaleDocument order;
        std::uint64_t revision = 0;
        bool failed = false;
        /// The last copies sent without an answer, newest last.
        std::vector<Taken> unanswered;
    };
    void told() const {
        if (_journal) _journal(*this);
    }

    std::map<QString, Pending> _byOrder;
    std::uint64_t _revisions = 0;
    std::function<void(const PendingOrderEdits&)> _journal;
};

}  // namespace vyk
