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

std::shared_ptr<SaveChain::Completion> TableOrderWriter::sendOf(const QString& orderId) const {
    const auto it = _sends.find(orderId);
    if (it == _sends.end() || it->second->done()) return nullptr;
    return it->second;
}

void TableOrderWriter::beginSend(const QString& orderId, std::shared_ptr<SaveChain::Completion> done) {
    std::erase_if(_sends, [](const auto& entry) { return entry.second->done(); });
    _sends[orderId] = std::move(done);
}

bool TableOrderWriter::billMarkPending(const QString& orderId) const {
    const auto& marks = _unsavedMarks->all();
    return std::any_of(marks.begin(), marks.end(), [&](const std::shared_ptr<const KitchenMarks>& each) {
        return each->printed.id == orderId && each->printed.provisionalPrintedAt && !each->before.provisionalPrintedAt;
    });
}

void TableOrderWriter::keepUnsavedEdits(const SaleDocument& order, std::shared_ptr<RestaurantController> controller) {
    _unsavedEdits[order.id] = order;
    storeUnsavedEdits(QPointer<TableOrderWriter>(this), order.id, controller);  // not awaited: it runs on its own
}

std::optional<SaleDocument> TableOrderWriter::takeUnsavedEdits(const QString& orderId, std::int64_t version) {
    const auto kept = _unsavedEdits.find(orderId);
    if (kept == _unsavedEdits.end()) return std::nullopt;
    SaleDocument edited = std::move(kept->second);
    _unsavedEdits.erase(kept);
    if (edited.version != version) {
        log::warn(kWriterLog, QStringLiteral("edits not stored dropped: the order changed elsewhere"), orderId);
        return std::nullopt;
    }
    return edited;
}

QCoro::Task<void> TableOrderWriter::storeUnsavedEdits(QPointer<TableOrderWriter> writer, QString orderId,
                                                      std::weak_ptr<RestaurantController> controller) {
    const std::vector<std::chrono::milliseconds> waits = KitchenMarksSaver::retryWaits();
    for (std::size_t attempt = 0;; ++attempt) {
        co_await QCoro::sleepFor(waits[std::min(attempt, waits.size() - 1)]);
        if (!writer || !writer->_unsavedEdits.contains(orderId)) co_return;  // a visit took them
        auto stored = std::make_shared<bool>(false);
        // What the step reads after its save lives in its own frame.
        SaveChain::Step step = keepClosureAlive([writer, orderId, controller, stored]() -> QCoro::Task<void> {
            const std::shared_ptr<RestaurantController> live = controller.lock();
            if (!writer || !live) {
                *stored = true;  // the application went
                co_return;
            }
            const auto kept = writer->_unsavedEdits.find(orderId);
            if (kept == writer->_unsavedEdits.end()) {
                *stored = true;
                co_return;
            }
            const SaleDocument edited = kept->second;
            try {
                co_await live->save(edited);
                *stored = true;
            } catch (const OrderConflict& conflict) {
                log::warn(kWriterLog, QStringLiteral("edits not stored dropped: the order changed elsewhere"),
                          conflict.text());
                *stored = true;
            } catch (const std::exception& error) {
                log::warn(kWriterLog, QStringLiteral("table order edits not stored yet"), describeError(error));
            }
            if (*stored && writer) writer->_unsavedEdits.erase(orderId);
        });
        if (!writer) co_return;
        const std::shared_ptr<SaveChain> chain = writer->_chain;
        co_await SaveChain::wait(chain->push(std::move(step)));
        if (*stored) co_return;
    }
}

KitchenMarksSaver::OnScreen TableOrderWriter::onScreen() {
    // Not a coroutine itself: what the try reads lives in its own frame.
    QPointer<TableOrderWriter> writer(this);
    return [writer](std::shared_ptr<const KitchenMarks> marks) { return storeOnScreen(writer, std::move(marks)); };
}

KitchenMarksSaver TableOrderWriter::saver(std::shared_ptr<RestaurantController> controller,
                                          std::function<std::set<QString>()> occupiedTables) {
    return KitchenMarksSaver(_chain, std::move(controller), std::move(occupiedTables), _unsavedMarks, onScreen());
}

QCoro::Task<std::optional<bool>> TableOrderWriter::storeOnScreen(QPointer<TableOrderWriter> writer,
                                                                 std::shared_ptr<const KitchenMarks> marks) {
    RestaurantScreenState* screen = writer ? writer->screen() : nullptr;
    if (!screen) co_return std::nullopt;
    co_return co_await screen->storeMarksHere(std::move(marks));
}

}  // namespace vyk
