#include "application/restaurant/kitchen_marks_saver.h"

#include <exception>
#include <optional>
#include <utility>

#include <QCoro/QCoroTimer>

#include "application/restaurant/save_chain.h"
#include "core/restaurant/restaurant_controller.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/table_order/order_conflict.h"

namespace vyk {

namespace {

const QString kMarksLog = QStringLiteral("sale");
/// How often the marks are put again on a version another terminal saved
/// meanwhile, in one try.
constexpr int kMarkSavesPerTry = 5;

}  // namespace

KitchenMarksSaver::KitchenMarksSaver(ChainFor chainFor, std::shared_ptr<RestaurantController> controller,
                                     std::function<std::set<QString>()> occupiedTables,
                                     std::shared_ptr<UnsavedKitchenMarks> unsaved, OnScreen onScreen)
    : _chainFor(std::move(chainFor)),
      _controller(std::move(controller)),
      _occupiedTables(std::move(occupiedTables)),
      _unsaved(std::move(unsaved)),
      _onScreen(std::move(onScreen)) {}

std::vector<std::chrono::milliseconds> KitchenMarksSaver::retryWaits() {
    using std::chrono::seconds;
    return {seconds(1), seconds(2), seconds(4), seconds(8), seconds(15), seconds(30)};
}

QCoro::Task<KitchenMarksSaver::Outcome> KitchenMarksSaver::store(std::shared_ptr<const KitchenMarks> marks) const {
    const Outcome outcome = co_await saveOnce(_chainFor, _controller, _occupiedTables, _onScreen, _unsaved, marks);
    if (outcome == Outcome::failed) {
        storeLater(marks);
    } else {
        _unsaved->remove(marks);
    }
    co_return outcome;
}

QCoro::Task<KitchenMarksSaver::Outcome> KitchenMarksSaver::storeUntilKnown(
    std::shared_ptr<const KitchenMarks> marks) const {
    _unsaved->add(marks);
    const std::vector<std::chrono::milliseconds> waits = retryWaits();
    for (std::size_t attempt = 0;; ++attempt) {
        const Outcome outcome = co_await saveOnce(_chainFor, _controller, _occupiedTables, _onScreen, _unsaved, marks);
        if (outcome != Outcome::failed) {
            _unsaved->remove(marks);
            co_return outcome;
        }
        co_await QCoro::sleepFor(waits[std::min(attempt, waits.size() - 1)]);
        // A save of the order holding them (the screen's) stored them meanwhile.
        if (!_unsaved->contains(marks)) co_return Outcome::stored;
    }
}

void KitchenMarksSaver::storeLater(std::shared_ptr<const KitchenMarks> marks) const {
    _unsaved->add(marks);
    retry(_chainFor, _controller, _occupiedTables, _onScreen, _unsaved, marks);  // not awaited: it runs on its own
}

QCoro::Task<KitchenMarksSaver::Outcome> KitchenMarksSaver::saveOnce(
    ChainFor chainFor, std::shared_ptr<RestaurantController> controller,
    std::function<std::set<QString>()> occupiedTables, OnScreen onScreen, std::shared_ptr<UnsavedKitchenMarks> unsaved,
    std::shared_ptr<const KitchenMarks> marks) {
    auto saved = std::make_shared<Outcome>(Outcome::failed);
    const std::shared_ptr<SaveChain> chain = chainFor(*marks);
    SaveChain::Step step = [chainFor, chain, controller, occupiedTables, onScreen, unsaved, marks,
                            saved]() -> QCoro::Task<void> {
        // A split or a join took the printed lines to another order while
        // this waited: tried again later, behind that order's writes.
        if (chainFor(*marks) != chain) co_return;
        if (onScreen) {
            // The screen's copy has every unsaved print's marks, in print
            // order: stored through the last print of these lines, which
            // stores this one's with it, never by putting this one's alone
            // on top of a later print's.
            const std::optional<bool> stored = co_await onScreen(unsaved->latestOver(marks));
            if (stored) {
                *saved = *stored ? Outcome::stored : Outcome::failed;
                co_return;
            }
        }
        // The printed table first; a move or a join took the lines to
        // another occupied one.
        const QString printedTable = marks->printed.tableId;
        std::vector<QString> tables{printedTable};
        if (occupiedTables) {
            for (const QString& table : occupiedTables())
                if (table != printedTable) tables.push_back(table);
        }
        const auto holds = [marks](const SaleDocument& order) { return marks->heldBy(order); };
        for (int again = 0; again < kMarkSavesPerTry; ++again) {
            try {
                std::optional<SaleDocument> stored = co_await controller->findOpen(tables, holds);
                if (!stored) {
                    // Paid or cancelled meanwhile: nothing is left to mark.
                    log::info(kMarksLog, QStringLiteral("kitchen marks: the printed lines are on no open table"));
                    *saved = Outcome::onNoOpenTable;
                    co_return;
                }
                if (marks->transferRefusedBy(*stored)) {
                    *saved = Outcome::transferRefused;
                    co_return;
                }
                if (unsaved->applyHeldTo(*stored, marks)) stored = co_await controller->save(*stored);
                // Stored with the unsaved prints before and after it.
                unsaved->forgetStoredWith(*stored);
                *saved = Outcome::stored;
                co_return;
            } catch (const OrderConflict&) {
                // Another terminal saved meanwhile: read it again.
            } catch (const std::exception& error) {
                log::warn(kMarksLog, QStringLiteral("kitchen marks not saved"), describeError(error));
                co_return;
            }
        }
        log::warn(kMarksLog, QStringLiteral("kitchen marks not saved"), QStringLiteral("the order kept changing"));
    };
    co_await SaveChain::wait(chain->push(std::move(step)));
    co_return *saved;
}

QCoro::Task<void> KitchenMarksSaver::retry(ChainFor chainFor,
                                           std::weak_ptr<RestaurantController> controller,
                                           std::function<std::set<QString>()> occupiedTables, OnScreen onScreen,
                                           std::shared_ptr<UnsavedKitchenMarks> unsaved,
                                           std::shared_ptr<const KitchenMarks> marks) {
    // Never given up while the application runs: the kitchen has those
    // tickets, and marks dropped would print them again. After the growing
    // waits, the longest one again and again.
    const std::vector<std::chrono::milliseconds> waits = retryWaits();
    for (std::size_t attempt = 0;; ++attempt) {
        co_await QCoro::sleepFor(waits[std::min(attempt, waits.size() - 1)]);
        // A save of the order holding them (the screen's) stored them meanwhile.
        if (!unsaved->contains(marks)) co_return;
        std::shared_ptr<RestaurantController> live = controller.lock();
        if (!live) co_return;
        const Outcome outcome = co_await saveOnce(chainFor, live, occupiedTables, onScreen, unsaved, marks);
        if (outcome != Outcome::failed) {
            if (outcome == Outcome::onNoOpenTable && marks->printed.keptTransfer && !marks->before.keptTransfer)
                log::warn(kMarksLog, QStringLiteral("a transfer kept for a table found it paid without it"),
                          marks->printed.keptTransfer->intentId);
            unsaved->remove(marks);
            co_return;
        }
    }
}

}  // namespace vyk
