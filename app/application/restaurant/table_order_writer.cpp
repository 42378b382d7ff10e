#include "application/restaurant/table_order_writer.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <QTimer>

#include <QCoro/QCoroTimer>

#include "application/restaurant/restaurant_screen_state.h"
#include "core/restaurant/restaurant_controller.h"
#include "domain/kept_closure.h"
#include "domain/table_order/order_conflict.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

/// Where the marks not stored yet wait for a restart: a JSON array of
/// {"before": order, "printed": order}.
const QString kUnsavedMarksKey = QStringLiteral("restaurant.kitchenMarks.unsaved");
const QString kWriterLog = QStringLiteral("sale");

std::vector<std::shared_ptr<const KitchenMarks>> readJournal(db::PosDatabase& database) {
    std::vector<std::shared_ptr<const KitchenMarks>> marks;
    const std::optional<QString> text = database.getSetting(kUnsavedMarksKey);
    if (!text || text->isEmpty()) return marks;
    const Json all = Json::parse(text->toStdString(), nullptr, false);
    if (!all.is_array()) {
        log::warn(kWriterLog, QStringLiteral("unsaved kitchen marks unreadable"), *text);
        return marks;
    }
    for (const Json& entry : all) {
        if (!entry.is_object() || !entry.contains("before") || !entry.contains("printed")) continue;
        try {
            marks.push_back(std::make_shared<const KitchenMarks>(
                KitchenMarks{OrderJsonDto::fromJson(entry["before"]), OrderJsonDto::fromJson(entry["printed"])}));
        } catch (const std::exception& error) {
            log::warn(kWriterLog, QStringLiteral("unsaved kitchen marks entry unreadable"), describeError(error));
        }
    }
    return marks;
}

}  // namespace

TableOrderWriter::TableOrderWriter() = default;

TableOrderWriter::TableOrderWriter(std::shared_ptr<db::PosDatabase> database, Readers readers)
    : _database(std::move(database)), _readers(std::move(readers)) {
    if (!_database) return;
    _claimTerminal = KitchenClaims::terminalOf(*_database);
    std::vector<std::shared_ptr<const KitchenMarks>> left;
    try {
        left = readJournal(*_database);
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("unsaved kitchen marks not read"), describeError(error));
    }
    for (auto& marks : left) _unsavedMarks->add(std::move(marks));
    _unsavedMarks->setJournal(
        [this](const std::vector<std::shared_ptr<const KitchenMarks>>& marks) { writeJournal(marks); });
    // Once the application is up: the retries read the controller and tables.
    QTimer::singleShot(0, this, [this] { retryJournal(); });
}

TableOrderWriter::~TableOrderWriter() {
    // Queued steps may outlive the writer: they must not reach for it.
    _unsavedMarks->setJournal(nullptr);
}

void TableOrderWriter::writeJournal(const std::vector<std::shared_ptr<const KitchenMarks>>& marks) {
    if (!_database) return;
    Json all = Json::array();
    for (const auto& each : marks)
        all.push_back(Json{{"before", OrderJsonDto::toJson(each->before)}, {"printed", OrderJsonDto::toJson(each->printed)}});
    try {
        _database->setSetting(kUnsavedMarksKey, QString::fromStdString(all.dump()));
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("unsaved kitchen marks not kept"), describeError(error));
    }
}

void TableOrderWriter::retryJournal() {
    if (_unsavedMarks->empty() || !_readers.controller) return;
    const std::shared_ptr<RestaurantController> controller = _readers.controller();
    if (!controller) return;
    const KitchenMarksSaver marksSaver = saver(controller, _readers.occupiedTables);
    for (const auto& marks : _unsavedMarks->all()) marksSaver.storeLater(marks);
}

void TableOrderWriter::attach(RestaurantScreenState* screen) {
    _screen = screen;
}

void TableOrderWriter::detach(RestaurantScreenState* screen) {
    if (_screen == screen) _screen.clear();
}

std::shared_ptr<SaveChain> TableOrderWriter::chainOf(const QString& orderId) {
    std::shared_ptr<SaveChain>& chain = _chains[orderId];
    if (chain) return chain;
    chain = std::make_shared<SaveChain>();
    // The queues of orders long paid: nothing waits in them, nobody holds them.
    constexpr std::size_t kKeptIdle = 32;
    if (_chains.size() > kKeptIdle) {
        std::erase_if(_chains, [&](const auto& entry) {
            return entry.first != orderId && !entry.second->tail() && entry.second.use_count() == 1;
        });
    }
    return _chains[orderId];
}

std::shared_ptr<SaveChain> TableOrderWriter::chainForMarks(const KitchenMarks& marks) {
    const RestaurantScreenState* screen = _screen.data();
    if (screen && screen->order() && marks.heldBy(*screen->order())) return chainOf(screen->order()->id);
    return chainOf(marks.printed.id);
}

QCoro::Task<void> TableOrderWriter::idle() {
    const QPointer<TableOrderWriter> self(this);
    for (;;) {
        if (!self) co_return;
        std::shared_ptr<SaveChain::Completion> pending;
        for (const auto& [orderId, chain] : self->_chains) {
            if (chain->tail()) {
                pending = chain->tail();
                break;
            }
        }
        if (!pending) co_return;
        co_await SaveChain::wait(std::move(pending));
    }
}

namespace {

std::shared_ptr<SaveChain::Completion> runningOf(
    const std::map<QString, std::shared_ptr<SaveChain::Completion>>& running, const QString& orderId) {
    const auto it = running.find(orderId);
    if (it == running.end() || it->second->done()) return nullptr;
    return it->second;
}

void begin(std::map<QString, std::shared_ptr<SaveChain::Completion>>& running, const QString& orderId,
           std::shared_ptr<SaveChain::Completion> done) {
    std::erase_if(running, [](const auto& entry) { return entry.second->done(); });
    running[orderId] = std::move(done);
}

}  // namespace

std::shared_ptr<SaveChain::Completion> TableOrderWriter::sendOf(const QString& orderId) const {
    return runningOf(_sends, orderId);
}

void TableOrderWriter::beginSend(const QString& orderId, std::shared_ptr<SaveChain::Completion> done) {
    begin(_sends, orderId, std::move(done));
}

std::shared_ptr<SaveChain::Completion> TableOrderWriter::moveOf(const QString& orderId) const {
    return runningOf(_moves, orderId);
}

void TableOrderWriter::beginMove(const QString& orderId, std::shared_ptr<SaveChain::Completion> done) {
    begin(_moves, orderId, std::move(done));
}

bool TableOrderWriter::billMarkPending(const QString& orderId) const {
    const auto& marks = _unsavedMarks->all();
    return std::any_of(marks.begin(), marks.end(), [&](const std::shared_ptr<const KitchenMarks>& each) {
        return each->printed.id == orderId && each->printed.provisionalPrintedAt && !each->before.provisionalPrintedAt;
    });
}

std::optional<SaleDocument> TableOrderWriter::adoptEdits(const QString& orderId, std::int64_t version) {
    const bool waiting = _edits.unsaved(orderId);
    std::optional<SaleDocument> edited = _edits.adopt(orderId, version);
    if (waiting && !edited) {
        log::warn(kWriterLog, QStringLiteral("edits not stored dropped: the order changed elsewhere"), orderId);
    }
    return edited;
}

QCoro::Task<OrderEditsSave> TableOrderWriter::storeEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                                         std::shared_ptr<RestaurantController> controller) {
    using Outcome = OrderEditsSave::Outcome;
    if (!writer || !controller) co_return OrderEditsSave{};
    const std::optional<PendingOrderEdits::Taken> taken = writer->_edits.toStore(orderId);
    if (!taken) co_return OrderEditsSave{};
    OrderEditsSave save;
    try {
        save.stored = co_await controller->save(taken->order);
        save.outcome = Outcome::stored;
    } catch (const OrderConflict& refused) {
        save.outcome = Outcome::refused;
        save.conflict = refused;
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("table order persist failed"), describeError(error));
        save.outcome = Outcome::failed;
    }
    if (!writer) co_return save;
    switch (save.outcome) {
    case Outcome::stored:
        writer->_edits.stored(orderId, taken->revision, *save.stored);
        if (!writer->_unsavedMarks->empty()) writer->_unsavedMarks->forgetStoredWith(*save.stored);
        break;
    case Outcome::refused:
        // Refused by the version a save whose answer was lost stored: that
        // save is stored, and the edits made since are saved on it.
        if (save.conflict->order() && writer->_edits.storedUnanswered(orderId, *save.conflict->order())) {
            if (writer->_edits.holds(orderId)) co_return co_await storeEdits(writer, orderId, controller);
            save = OrderEditsSave{.outcome = Outcome::stored, .stored = save.conflict->order()};
            if (!writer->_unsavedMarks->empty()) writer->_unsavedMarks->forgetStoredWith(*save.stored);
            break;
        }
        log::warn(kWriterLog, QStringLiteral("table order conflict on persist"), save.conflict->text());
        writer->_edits.drop(orderId);
        break;
    case Outcome::failed:
        writer->_edits.failed(orderId, *taken);
        if (writer->_retryingEdits.insert(orderId).second) {
            retryEdits(writer, orderId, controller);  // not awaited: it runs on its own
        }
        break;
    case Outcome::nothing:
        break;
    }
    co_return save;
}

QCoro::Task<void> TableOrderWriter::settleTable(QPointer<TableOrderWriter> writer, QString tableId,
                                                std::shared_ptr<RestaurantController> controller) {
    if (!writer) co_return;
    for (const QString& orderId : writer->_edits.ordersOnTable(tableId)) {
        if (!writer) co_return;
        auto step = keepClosureAlive([writer, orderId, controller]() -> QCoro::Task<void> {
            const OrderEditsSave save = co_await storeEdits(writer, orderId, controller);
            RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
            if (screen) screen->editsSaved(screen->orderSerial(), orderId, save);
        });
        co_await SaveChain::wait(writer->chainOf(orderId)->push(std::move(step)));
    }
    // Marks of that table's order still being written (a transfer kept for
    // it, a print's marks) end before the join reads the order.
    std::set<QString> marked;
    for (const auto& marks : writer->_unsavedMarks->all())
        if (marks->printed.tableId == tableId) marked.insert(marks->printed.id);
    for (const QString& orderId : marked) {
        if (!writer) co_return;
        co_await writer->chainOf(orderId)->idle();
    }
}

QCoro::Task<void> TableOrderWriter::retryEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                               std::weak_ptr<RestaurantController> controller) {
    const std::vector<std::chrono::milliseconds> waits = KitchenMarksSaver::retryWaits();
    for (std::size_t attempt = 0;; ++attempt) {
        co_await QCoro::sleepFor(waits[std::min(attempt, waits.size() - 1)]);
        const std::shared_ptr<RestaurantController> live = controller.lock();
        // Stored, dropped or adopted meanwhile, or the application went.
        if (!writer || !live || !writer->_edits.unsaved(orderId)) break;
        auto save = std::make_shared<OrderEditsSave>();
        // What the step reads after its save lives in its own frame.
        SaveChain::Step step = keepClosureAlive([writer, orderId, live, save]() -> QCoro::Task<void> {
            *save = co_await storeEdits(writer, orderId, live);
            // The screen showing the order takes what the store filled in,
            // or the version that refused them.
            RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
            if (screen) screen->editsSaved(screen->orderSerial(), orderId, *save);
        });
        co_await SaveChain::wait(writer->chainOf(orderId)->push(std::move(step)));
    }
    if (writer) writer->_retryingEdits.erase(orderId);
}

KitchenMarksSaver::OnScreen TableOrderWriter::onScreen() {
    // Not a coroutine itself: what the try reads lives in its own frame.
    QPointer<TableOrderWriter> writer(this);
    return [writer](std::shared_ptr<const KitchenMarks> marks) { return storeOnScreen(writer, std::move(marks)); };
}

KitchenMarksSaver TableOrderWriter::saver(std::shared_ptr<RestaurantController> controller,
                                          std::function<std::set<QString>()> occupiedTables) {
    QPointer<TableOrderWriter> writer(this);
    KitchenMarksSaver::ChainFor chainFor = [writer](const KitchenMarks& marks) -> std::shared_ptr<SaveChain> {
        // The application went: the queued saves end on a queue of their own.
        return writer ? writer->chainForMarks(marks) : std::make_shared<SaveChain>();
    };
    return KitchenMarksSaver(std::move(chainFor), std::move(controller), std::move(occupiedTables), _unsavedMarks,
                             onScreen());
}

QCoro::Task<std::optional<bool>> TableOrderWriter::storeOnScreen(QPointer<TableOrderWriter> writer,
                                                                 std::shared_ptr<const KitchenMarks> marks) {
    RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
    if (!screen) co_return std::nullopt;
    co_return co_await screen->storeMarksHere(std::move(marks));
}

}  // namespace vyk
