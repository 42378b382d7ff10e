#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "application/restaurant/kitchen_marks.h"

namespace vyk {

class RestaurantController;
class SaveChain;

/// Stores the marks of a kitchen print on the order that holds the printed
/// lines now, when the screen no longer shows it: on the printed table, or
/// where the order was moved or joined meanwhile (looked up among the
/// occupied tables). Runs behind the saves queued on the screen's chain.
class KitchenMarksSaver {
public:
    KitchenMarksSaver(std::shared_ptr<SaveChain> chain, std::shared_ptr<RestaurantController> controller,
                      std::function<std::set<QString>()> occupiedTables, std::shared_ptr<UnsavedKitchenMarks> unsaved);

    /// Saves the marks once. When that fails (the serving terminal out of
    /// reach, the order changing all the time, its new table not listed
    /// yet) they wait in `unsaved` and are tried again after each of
    /// `retryWaits`, without holding the caller.
    QCoro::Task<void> store(std::shared_ptr<const KitchenMarks> marks) const;

    /// The waits before the later tries: a serving terminal back from a
    /// restart, a list of tables that caught up with a move.
    static std::vector<std::chrono::milliseconds> retryWaits();

private:
    /// True when the marks are stored, or there is nothing left to mark.
    static QCoro::Task<bool> saveOnce(std::shared_ptr<SaveChain> chain,
                                      std::shared_ptr<RestaurantController> controller,
                                      std::function<std::set<QString>()> occupiedTables,
                                      std::shared_ptr<const KitchenMarks> marks);
    /// The later tries; stops early once the controller went with the
    /// application (its readers with it).
    static QCoro::Task<void> retry(std::shared_ptr<SaveChain> chain, std::weak_ptr<RestaurantController> controller,
                                   std::function<std::set<QString>()> occupiedTables,
                                   std::shared_ptr<UnsavedKitchenMarks> unsaved,
                                   std::shared_ptr<const KitchenMarks> marks);

    std::shared_ptr<SaveChain> _chain;
    std::shared_ptr<RestaurantController> _controller;
    std::function<std::set<QString>()> _occupiedTables;
    std::shared_ptr<UnsavedKitchenMarks> _unsaved;
};

}  // namespace vyk
