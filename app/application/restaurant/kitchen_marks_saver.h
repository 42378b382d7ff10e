#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "application/restaurant/kitchen_marks.h"

namespace vyk {

class RestaurantController;
class SaveChain;

/// Stores the marks of a kitchen print on the order that holds the printed
/// lines now: on the printed table, or where the order was moved or joined
/// meanwhile (looked up among the occupied tables). Runs on the queue of the
/// order that holds them, behind the saves queued there. When the screen shows that order at
/// the moment a try runs, the marks go on the screen's copy and are stored
/// by the screen's own save, never by a read and write of its own that would
/// leave the screen one version behind.
class KitchenMarksSaver {
public:
    /// Run on the chain: when the screen holds the printed lines, puts the
    /// marks on its copy, saves it and tells whether they are stored; none
    /// when the screen does not hold them (or went).
    using OnScreen = std::function<QCoro::Task<std::optional<bool>>(std::shared_ptr<const KitchenMarks>)>;

    /// The queue a save of the marks waits in, asked for at each try.
    using ChainFor = std::function<std::shared_ptr<SaveChain>(const KitchenMarks&)>;

    KitchenMarksSaver(ChainFor chainFor, std::shared_ptr<RestaurantController> controller,
                      std::function<std::set<QString>()> occupiedTables, std::shared_ptr<UnsavedKitchenMarks> unsaved,
                      OnScreen onScreen);

    /// What one try at saving the marks came to.
    enum class Outcome {
        stored,
        onNoOpenTable,     ///< paid or cancelled meanwhile: nothing is left to mark
        transferRefused,   ///< the order keeps another transfer: this one is not kept
        failed,
    };

    /// Saves the marks once. When that fails (the serving terminal out of
    /// reach, the order changing all the time, its new table not listed
    /// yet) they wait in `unsaved` and are tried again after each of
    /// `retryWaits`, without holding the caller.
    QCoro::Task<Outcome> store(std::shared_ptr<const KitchenMarks> marks) const;
    /// Saves the marks, trying again after each of `retryWaits` until it is
    /// known what came of them: for a caller that must tell what it was.
    QCoro::Task<Outcome> storeUntilKnown(std::shared_ptr<const KitchenMarks> marks) const;
    /// The marks are in `unsaved` after a save that failed: tries them again
    /// after each of `retryWaits`, without holding the caller, until a save
    /// (the screen's own included) stored them.
    void storeLater(std::shared_ptr<const KitchenMarks> marks) const;

    /// The waits before the later tries: a serving terminal back from a
    /// restart, a list of tables that caught up with a move.
    static std::vector<std::chrono::milliseconds> retryWaits();

private:
    /// One try: the marks go on the order with those of the other unsaved
    /// prints it holds, in print order, so a later print's marks are never
    /// undone by an earlier one's.
    static QCoro::Task<Outcome> saveOnce(ChainFor chainFor,
                                      std::shared_ptr<RestaurantController> controller,
                                      std::function<std::set<QString>()> occupiedTables, OnScreen onScreen,
                                      std::shared_ptr<UnsavedKitchenMarks> unsaved,
                                      std::shared_ptr<const KitchenMarks> marks);
    /// The later tries; stops early once the controller went with the
    /// application (its readers with it), or a save stored the marks.
    static QCoro::Task<void> retry(ChainFor chainFor, std::weak_ptr<RestaurantController> controller,
                                   std::function<std::set<QString>()> occupiedTables, OnScreen onScreen,
                                   std::shared_ptr<UnsavedKitchenMarks> unsaved,
                                   std::shared_ptr<const KitchenMarks> marks);

    ChainFor _chainFor;
    std::shared_ptr<RestaurantController> _controller;
    std::function<std::set<QString>()> _occupiedTables;
    std::shared_ptr<UnsavedKitchenMarks> _unsaved;
    OnScreen _onScreen;
};

}  // namespace vyk
