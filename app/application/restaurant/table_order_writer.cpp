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

/// Where the marks not stored yet wait for a restart, followed by the
/// store's account and location: a JSON array of {"before": order,
/// "printed": order}. Alone, the one journal of earlier versions.
const QString kUnsavedMarksKey = QStringLiteral("restaurant.kitchenMarks.unsaved");
/// Where the edits whose save failed wait for a restart, followed by the
/// store's account and location: a JSON array of {"order": order,
/// "unanswered": [order, ...]}.
const QString kUnsavedEditsKey = QStringLiteral("restaurant.orderEdits.unsaved");
const QString kWriterLog = QStringLiteral("sale");

QString keyOf(const QString& journal, const TableOrderWriter::Store& store) {
    return journal + QLatin1Char('.') + store.accountId + QLatin1Char('.') + store.locationId;
}

Json readArray(db::PosDatabase& database, const QString& key) {
    const std::optional<QString> text = database.getSetting(key);
    if (!text || text->isEmpty()) return Json::array();
    Json all = Json::parse(text->toStdString(), nullptr, false);
    if (!all.is_array()) {
        log::warn(kWriterLog, QStringLiteral("unsaved table order writes unreadable"), key);
        return Json::array();
    }
    return all;
}

std::vector<std::shared_ptr<const KitchenMarks>> readMarks(db::PosDatabase& database, const QString& key) {
    std::vector<std::shared_ptr<const KitchenMarks>> marks;
    for (const Json& entry : readArray(database, key)) {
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

Json marksJson(const std::vector<std::shared_ptr<const KitchenMarks>>& marks) {
    Json all = Json::array();
    for (const auto& each : marks)
        all.push_back(
            Json{{"before", OrderJsonDto::toJson(each->before)}, {"printed", OrderJsonDto::toJson(each->printed)}});
    return all;
}

std::vector<PendingOrderEdits::Waiting> readEdits(db::PosDatabase& database, const QString& key) {
    std::vector<PendingOrderEdits::Waiting> edits;
    for (const Json& entry : readArray(database, key)) {
        if (!entry.is_object() || !entry.contains("order")) continue;
        try {
            PendingOrderEdits::Waiting waiting{OrderJsonDto::fromJson(entry["order"])};
            if (entry.contains("unanswered") && entry["unanswered"].is_array()) {
                for (const Json& sent : entry["unanswered"]) waiting.unanswered.push_back(OrderJsonDto::fromJson(sent));
            }
            if (!waiting.order.id.isEmpty()) edits.push_back(std::move(waiting));
        } catch (const std::exception& error) {
            log::warn(kWriterLog, QStringLiteral("unsaved table order edits entry unreadable"), describeError(error));
        }
    }
    return edits;
}

bool ofStore(const SaleDocument& order, const TableOrderWriter::Store& store) {
    if (order.accountId.isEmpty() && order.locationId.isEmpty()) return true;
    return order.accountId == store.accountId && order.locationId == store.locationId;
}

}  // namespace

TableOrderWriter::TableOrderWriter() = default;

TableOrderWriter::TableOrderWriter(std::shared_ptr<db::PosDatabase> database, Store store, Readers readers)
    : _database(std::move(database)), _store(std::move(store)), _readers(std::move(readers)) {
    // No store signed in: nothing of a store's to keep.
    if (_store == Store{}) _database.reset();
    if (!_database) return;
    _claimTerminal = KitchenClaims::terminalOf(*_database);
    try {
        readJournals();
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("unsaved table order writes not read"), describeError(error));
    }
    _unsavedMarks->setJournal(
        [this](const std::vector<std::shared_ptr<const KitchenMarks>>& marks) { writeJournal(marks); });
    _edits.setJournal([this](const PendingOrderEdits&) { writeEditsJournal(); });
    // Once the application is up: the retries read the controller and tables.
    QTimer::singleShot(0, this, [this] { retryJournal(); });
}

TableOrderWriter::~TableOrderWriter() {
    // Queued steps may outlive the writer: they must not reach for it.
    _unsavedMarks->setJournal(nullptr);
    _edits.setJournal(nullptr);
    if (!_database) return;
    // Its store's journal keeps the marks for the next writer of the store
    // (a restart, the store signed in again): the tries of this one end, and
    // never store them while another store is signed in.
    const std::vector<std::shared_ptr<const KitchenMarks>> held = _unsavedMarks->all();
    for (const auto& marks : held) _unsavedMarks->remove(marks);
}

void TableOrderWriter::readJournals() {
    std::vector<std::shared_ptr<const KitchenMarks>> left = readMarks(*_database, keyOf(kUnsavedMarksKey, _store));
    // The one journal of the terminal that earlier versions kept: its marks
    // of this store become this store's, the others wait for theirs.
    std::vector<std::shared_ptr<const KitchenMarks>> others;
    bool taken = false;
    for (auto& marks : readMarks(*_database, kUnsavedMarksKey)) {
        if (ofStore(marks->printed, _store)) {
            left.push_back(std::move(marks));
            taken = true;
        } else {
            others.push_back(std::move(marks));
        }
    }
    for (auto& marks : left) _unsavedMarks->add(std::move(marks));
    if (taken) {
        writeJournal(_unsavedMarks->all());
        _database->setSetting(kUnsavedMarksKey, QString::fromStdString(marksJson(others).dump()));
    }
    for (PendingOrderEdits::Waiting& waiting : readEdits(*_database, keyOf(kUnsavedEditsKey, _store))) {
        // The kitchen has the tickets of the marks: stored with the edits.
        _unsavedMarks->applyTo(waiting.order);
        _edits.restore(std::move(waiting));
        _editsJournaled = true;
    }
}

void TableOrderWriter::writeJournal(const std::vector<std::shared_ptr<const KitchenMarks>>& marks) {
    if (!_database) return;
    try {
        _database->setSetting(keyOf(kUnsavedMarksKey, _store), QString::fromStdString(marksJson(marks).dump()));
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("unsaved kitchen marks not kept"), describeError(error));
    }
}

void TableOrderWriter::writeEditsJournal() {
    if (!_database) return;
    const std::vector<PendingOrderEdits::Waiting> waiting = _edits.waiting();
    // Nothing waits, as the journal already says.
    if (waiting.empty() && !_editsJournaled) return;
    Json all = Json::array();
    for (const PendingOrderEdits::Waiting& each : waiting) {
        Json unanswered = Json::array();
        for (const SaleDocument& sent : each.unanswered) unanswered.push_back(OrderJsonDto::toJson(sent));
        all.push_back(Json{{"order", OrderJsonDto::toJson(each.order)}, {"unanswered", std::move(unanswered)}});
    }
    try {
        _database->setSetting(keyOf(kUnsavedEditsKey, _store), QString::fromStdString(all.dump()));
        _editsJournaled = !waiting.empty();
    } catch (const std::exception& error) {
        log::warn(kWriterLog, QStringLiteral("unsaved table order edits not kept"), describeError(error));
    }
}

void TableOrderWriter::retryJournal() {
    if (!_readers.controller) return;
    const std::shared_ptr<RestaurantController> controller = _readers.controller();
    if (!controller) return;
    // The edits first: the marks of their dishes are stored with them.
    for (const PendingOrderEdits::Waiting& waiting : _edits.waiting()) {
        const QString orderId = waiting.order.id;
        if (_retryingEdits.insert(orderId).second) retryEdits(this, orderId, controller);
    }
    if (_unsavedMarks->empty()) return;
    const KitchenMarksSaver marksSaver = saver(controller, _readers.occupiedTables);
    for (const auto& marks : _unsavedMarks->all()) marksSaver.storeLater(marks);
}

bool TableOrderWriter::signedInHere() const {
    if (!_readers.signedIn || _store == Store{}) return true;
    return _readers.signedIn() == _store;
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
    begin(_sends, orderId, done);
    emit sendChanged(orderId);
    tellSendEnded(this, orderId, std::move(done));  // not awaited: it waits on its own
}

QCoro::Task<void> TableOrderWriter::tellSendEnded(QPointer<TableOrderWriter> writer, QString orderId,
                                                  std::shared_ptr<SaveChain::Completion> done) {
    co_await SaveChain::wait(std::move(done));
    if (writer) emit writer->sendChanged(orderId);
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

bool TableOrderWriter::storedHere(const SaleDocument& current) const {
    const auto it = _storedHere.find(current.id);
    return it != _storedHere.end() && it->second == current.version;
}

std::optional<SaleDocument> TableOrderWriter::adoptEdits(const SaleDocument& current) {
    const bool waiting = _edits.unsaved(current.id);
    const bool ours = _edits.storedByUnanswered(current);
    std::optional<SaleDocument> edited = _edits.adopt(current);
    if (waiting && !edited && !ours) {
        log::warn(kWriterLog, QStringLiteral("edits not stored dropped: the order changed elsewhere"), current.id);
    }
    return edited;
}

QCoro::Task<OrderEditsSave> TableOrderWriter::storeEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                                         std::shared_ptr<RestaurantController> controller) {
    using Outcome = OrderEditsSave::Outcome;
    // Another store signed in: its serving terminal is not this order's.
    if (!writer || !controller || !writer->signedInHere()) co_return OrderEditsSave{};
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
        writer->_storedHere[orderId] = save.stored->version;
        writer->_edits.stored(orderId, taken->revision, *save.stored);
        if (!writer->_unsavedMarks->empty()) writer->_unsavedMarks->forgetStoredWith(*save.stored);
        break;
    case Outcome::refused:
        // Refused by the version a save whose answer was lost stored: that
        // save is stored, and the edits made since are saved on it.
        if (save.conflict->order() && writer->_edits.storedUnanswered(orderId, *save.conflict->order())) {
            if (writer->_edits.holds(orderId)) co_return co_await storeEdits(writer, orderId, controller);
            save = OrderEditsSave{.outcome = Outcome::stored, .stored = save.conflict->order()};
            writer->_storedHere[orderId] = save.stored->version;
            if (!writer->_unsavedMarks->empty()) writer->_unsavedMarks->forgetStoredWith(*save.stored);
            break;
        }
        log::warn(kWriterLog, QStringLiteral("table order conflict on persist"), save.conflict->text());
        if (const auto newest = writer->_edits.toStore(orderId)) save.dropped = newest->order;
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
    // The application may have gone during the last wait.
    if (!writer) co_return;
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

KitchenMarksSaver::OnScreen TableOrderWriter::onScreen(std::shared_ptr<RestaurantController> controller) {
    // Not a coroutine itself: what the try reads lives in its own frame.
    QPointer<TableOrderWriter> writer(this);
    std::weak_ptr<RestaurantController> weak = controller;
    return [writer, weak](std::shared_ptr<const KitchenMarks> marks) {
        return storeOnScreen(writer, weak.lock(), std::move(marks));
    };
}

KitchenMarksSaver TableOrderWriter::saver(std::shared_ptr<RestaurantController> controller,
                                          std::function<std::set<QString>()> occupiedTables) {
    QPointer<TableOrderWriter> writer(this);
    KitchenMarksSaver::ChainFor chainFor = [writer](const KitchenMarks& marks) -> std::shared_ptr<SaveChain> {
        // The application went: the queued saves end on a queue of their own.
        return writer ? writer->chainForMarks(marks) : std::make_shared<SaveChain>();
    };
    KitchenMarksSaver::OnScreen onCopy = onScreen(controller);
    return KitchenMarksSaver(std::move(chainFor), std::move(controller), std::move(occupiedTables), _unsavedMarks,
                             std::move(onCopy));
}

QCoro::Task<std::optional<bool>> TableOrderWriter::storeOnScreen(QPointer<TableOrderWriter> writer,
                                                                 std::shared_ptr<RestaurantController> controller,
                                                                 std::shared_ptr<const KitchenMarks> marks) {
    // Another store signed in: tried again once this one is back.
    if (writer && !writer->signedInHere()) co_return false;
    RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
    if (screen) {
        const std::optional<bool> stored = co_await screen->storeMarksHere(marks);
        if (stored) co_return stored;
    }
    co_return co_await storeWithEdits(writer, std::move(controller), std::move(marks));
}

QCoro::Task<std::optional<bool>> TableOrderWriter::storeWithEdits(QPointer<TableOrderWriter> writer,
                                                                  std::shared_ptr<RestaurantController> controller,
                                                                  std::shared_ptr<const KitchenMarks> marks) {
    // The printed order's edits wait here (its dishes not stored yet): the
    // marks go on them and are stored with them. Put on the stored order
    // instead, they would find the printed dishes on no line.
    if (!writer || !controller) co_return std::nullopt;
    const QString orderId = marks->printed.id;
    // Run in that order's queue only: its edits are stored nowhere else.
    if (writer->chainForMarks(*marks) != writer->chainOf(orderId)) co_return std::nullopt;
    std::optional<PendingOrderEdits::Taken> waiting = writer->_edits.toStore(orderId);
    if (!waiting || marks->transferRefusedBy(waiting->order)) co_return std::nullopt;
    if (marks->reapply(waiting->order)) writer->_edits.edit(waiting->order);
    const std::shared_ptr<UnsavedKitchenMarks> unsaved = writer->_unsavedMarks;
    const OrderEditsSave save = co_await storeEdits(writer, orderId, controller);
    RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
    if (screen) screen->editsSaved(screen->orderSerial(), orderId, save);
    switch (save.outcome) {
    case OrderEditsSave::Outcome::stored:
        co_return !unsaved->contains(marks);
    case OrderEditsSave::Outcome::failed:
        co_return false;
    case OrderEditsSave::Outcome::refused:
    case OrderEditsSave::Outcome::nothing:
        break;
    }
    // Another terminal's version: the marks go on it as stored.
    co_return std::nullopt;
}

}  // namespace vyk
