// The shop day's restaurant terminal: a headless terminal of Quán Phở Sài
// Gòn on the demo store, with its own profile folder and database. One serves
// the table orders on 127.0.0.1 (role "server"), the other is its client
// (role "client"). Each plays a seeded script of table bills on its own tables
// through the restaurant screen's state, as a waiter would with the dialogs
// answered from the script: opens a table, adds dishes, sends them to the
// kitchen (to the two printers of its print settings, or by product to the
// store's routes once the store turns routing on), moves, joins or splits
// tables, then pays in full, by items or in equal shares.
//
// Besides its own tables each terminal serves two shared ones, which both
// terminals add dishes to and pay at the same time: a save refused because
// the other terminal changed or paid the table meanwhile is entered again.
//
// Every dish line carries a tag in its note ("<role letter><bill>-<n>"), so
// the test can count each dish across the invoices whatever moves, joins and
// splits did to it. It prints, one per line:
//   serving                          the order server is up (server)
//   plan <bill> <tag>:<qty>,...      the dishes the bill will order
//   saving <bill>                    dishes added, their save under way
//   saved <tag>:<qty>,...            those dishes are in the stored order
//   again <tag>:<qty>,...            entered again after a refused save
//   unsure <tag>:<qty>,...           the table was paid by the other terminal
//                                    about when they were saved: in that
//                                    invoice or not, the waiter cannot tell
//   ticket <host:port> <sha1> <tag>:<delta>,... <direct|routed>  a kitchen
//                                    ticket a printer took: where, the hash of
//                                    its bytes, its changes, how it was sent
//   kmsg <text>, kfail <text>        the kitchen message; one naming a failure
//   leftover <table>                 a table a killed run left, paid now
//   error <text>, unpaid <text>      what an action showed when it failed
//   receipt <id>                     an invoice's receipt printed
//   elsewhere                        the waiter was told the table was paid
//                                    on another terminal
//   paid <id> <amount> <paid> <tag>:<qty>,...  an invoice stored (paid: cash
//                                    kept plus transfer)
//   moment <switch|join|lastpart|splitsend|print|doublesend|visit|cancel>
//                                    a harder moment begins
//   cancelled <tag>                  a dish ordered by mistake was removed
//                                    (its "plan" said 1): the kitchen must
//                                    have it and its cancellation once each,
//                                    or neither
//   unmarked <table>                 a provisional bill printed and its
//                                    table stored without the mark
//   bill <bill> done                 the bill is paid in full
//   finished                         the script is played
//   done                             the uploads are drained
// With RESTAURANT_DAY_MOMENTS set the bills also play harder moments: a tap
// on another table while the kitchen prints, a join of the other shared
// table (which the other terminal may be writing), a shared table paid
// as one last part by items, part of a dish split to another table while its
// ticket prints, a provisional bill printed as the waiter taps another
// table, a double tap on Send, the screen made again while a ticket's marks
// wait, and a dish ordered by mistake removed as its ticket prints.
// Killed at random points by the test and started again; a new start first
// pays whatever its tables still hold. A server keeps serving after its
// script until the file "stop" appears in its profile folder; the file
// "routed" there says the store's parameters changed (kitchen routing).
//
//   shop_day_restaurant_terminal <server|client> <profile folder> <api base address>
//       <lan port> <beacon port> <kitchen port> <bar port> <seed> <first bill> <count> [<through port>]
// A client given a through port reaches its serving terminal by that port (a
// stand-in for the network between them) instead of the LAN port.
#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <tuple>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/providers/sync_providers.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "application/restaurant/table_order_writer.h"
#include "application/restaurant/restaurant_texts.h"
#include "application/sign_in/password_sign_in.h"
#include "core/kitchen_printer_config.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/remote/api_config.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/sync_engine.h"
#include "domain/sale/order_calculator.h"
#include "domain/table_order/table_order_store.h"
#include "hardware/printer/kitchen_print_service.h"
#include "lan/lan_server.h"
#include "restaurant/demo_lan_terminal.h"
#include "restaurant/scripted_host.h"
#include "support/child_task_main.h"
#include "support/demo/demo_store.h"
#include "ui/shell_test_support.h"

using namespace vyk;

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

/// Runs one of the screen's actions as its button does: an error that
/// escapes it is shown (here: said) and the waiter carries on.
#define WAITER_ACTION(action)                                                        \
    do {                                                                             \
        try {                                                                        \
            co_await(action);                                                        \
        } catch (const std::exception& error) {                                      \
            say(QStringLiteral("error ") + QString::fromUtf8(error.what()).simplified()); \
        }                                                                            \
    } while (false)

/// The command line, read once in main: g++ 12 frees a text handed to a
/// coroutine's parameter inside a co_await expression twice, so none is.
struct Arguments {
    bool serving = false;
    QString folder;
    QString baseUrl;
    quint16 lanPort = 0;
    quint16 beaconPort = 0;
    quint16 kitchenPort = 0;
    quint16 barPort = 0;
    std::uint32_t seed = 0;
    int first = 0;
    int count = 0;
    quint16 throughPort = 0;  ///< the client's way to the server, if not the LAN port
    /// RESTAURANT_DAY_MOMENTS set: the bills play the harder moments too.
    bool moments = false;
};
Arguments arguments;

const QString kKitchen = QStringLiteral("Bếp");
const QString kBar = QStringLiteral("Quầy bar");

/// The waiter's answers: payment of the whole amount asked, the table the
/// script names, equal shares printed before the table is paid. A bill that
/// shows a dish the kitchen has not had (the other terminal added it just
/// now) is not taken: the waiter sends it to the kitchen first.
class WaiterHost : public test::ScriptedHost {
public:
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleDocument document,
                                                                 std::optional<PaymentMethod>) override {
        ++paymentDialogs;
        if (KitchenPrintService::pendingTotal(&document)) {
            say(QStringLiteral("unsent ") + document.tableId);
            co_return std::nullopt;
        }
        PaymentOutcome outcome;
        outcome.printChoice = ReceiptChoice::print;
        if (byTransfer) {
            outcome.input.bank = document.amount;
        } else {
            outcome.input.cash = document.amount;
        }
        co_return outcome;
    }
    QCoro::Task<bool> showSplitEqualDialog(SaleDocument order, bool mayPay,
                                           std::function<QCoro::Task<void>(SaleDocument)>,
                                           std::function<QCoro::Task<void>(SaleDocument, int)> printAll) override {
        if (printAll) co_await printAll(order, shares);
        co_return mayPay;
    }
    QCoro::Task<std::optional<DiningTable>> pickTable(TablePickRequest request) override {
        lastTableRequest = request;
        for (const DiningTable& table : request.tables)
            if (wantedTableId && table.tableId == *wantedTableId) co_return table;
        co_return std::nullopt;
    }
    void toast(const QString& text) override {
        test::ScriptedHost::toast(text);
        if (text == restaurant_texts::paidElsewhere()) say(QStringLiteral("elsewhere"));
    }
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) override {
        say(QStringLiteral("receipt ") + invoice.id);
        co_return RestaurantPrintReport{true, QStringLiteral("Receipt printed")};
    }
    void claimPaymentQrIfAny(SaleDocument invoice) override {
        QStringList tags;
        for (const SaleLine& line : invoice.details)
            tags << line.description.value_or(QStringLiteral("?")) + QLatin1Char(':') + line.quantity.toString();
        say(QStringLiteral("paid %1 %2 %3 %4")
                .arg(invoice.id, invoice.amount.toString(),
                     (invoice.paymentByCash + invoice.paymentByBank - invoice.changeAmount).toString(),
                     tags.join(QLatin1Char(','))));
    }

    bool byTransfer = false;
    int shares = 2;
    std::optional<QString> wantedTableId;
};

struct Table {
    DiningTable table;
    QString area;
};

struct Dish {
    QString name;
    int quantity = 1;
};

/// One bill of the day: the same dishes and steps for one seed whenever it
/// is played.
struct BillScript {
    int first = 0;           ///< index of the first table in the pool
    int second = 0;          ///< the table moved to or joined from
    std::vector<Dish> opening;
    std::vector<Dish> more;
    std::vector<Dish> joined;  ///< ordered at the second table before the join
    std::vector<Dish> shared;  ///< ordered at a shared table, none for most bills
    int sharedTable = 0;
    bool paysShared = false;   ///< pays the shared table (with the other's dishes) too
    int tableStep = 0;         ///< 0 none, 1 move, 2 join, 3 split to the second table
    int payStep = 0;           ///< 0 in full, 1 by items then the rest, 2 equal shares
    bool byTransfer = false;
    // The harder moments, played only with RESTAURANT_DAY_MOMENTS:
    bool switchWhileSending = false;  ///< a tap on another table as the kitchen prints
    bool joinsShared = false;         ///< joins the other shared table into its own
    bool paysSharedByItems = false;   ///< pays the shared table as one last part, by items
    bool splitWhileSending = false;   ///< part of a dish split off as its ticket prints
    bool printThenSwitch = false;     ///< a provisional bill, then a tap on another table
    bool doubleSend = false;          ///< Send pressed twice at once
    bool visitAgain = false;          ///< the screen left and made again as its ticket's marks wait
    bool cancelWhileSending = false;  ///< a dish ordered by mistake, removed as its ticket prints
};

BillScript scriptOf(int bill, std::size_t pool, const std::vector<QString>& menu) {
    std::mt19937 random(arguments.seed * 1000003u + static_cast<std::uint32_t>(bill) * 7u +
                        (arguments.serving ? 1u : 2u));
    const auto pick = [&](int lines) {
        std::vector<Dish> dishes;
        for (int i = 0; i < lines; ++i)
            dishes.push_back({menu[random() % menu.size()], 1 + static_cast<int>(random() % 3)});
        return dishes;
    };
    BillScript script;
    script.first = static_cast<int>(random() % pool);
    script.second = (script.first + 1 + static_cast<int>(random() % (pool - 1))) % static_cast<int>(pool);
    script.opening = pick(1 + static_cast<int>(random() % 3));
    script.more = pick(static_cast<int>(random() % 3));
    script.tableStep = static_cast<int>(random() % 4);
    script.joined = script.tableStep == 2 ? pick(1 + static_cast<int>(random() % 2)) : std::vector<Dish>{};
    script.payStep = static_cast<int>(random() % 3);
    script.byTransfer = random() % 4 == 0;
    if (random() % 2 == 0) script.shared = pick(1 + static_cast<int>(random() % 2));
    script.sharedTable = static_cast<int>(random() % 2);
    script.paysShared = random() % 2 == 0;
    if (arguments.moments) {
        // Drawn after the rest: the same seed plays the same bills otherwise.
        script.switchWhileSending = random() % 3 == 0;
        script.joinsShared = random() % 3 == 0;
        script.paysSharedByItems = random() % 2 == 0;
        const bool splitWhileSending = random() % 4 == 0;
        script.splitWhileSending = splitWhileSending && !script.switchWhileSending;
        script.printThenSwitch = random() % 4 == 0;
        script.doubleSend = random() % 3 == 0;
        script.visitAgain = random() % 3 == 0;
        script.cancelWhileSending = random() % 3 == 0;
    }
    return script;
}

QString tagOf(int bill, int n) {
    return (arguments.serving ? QStringLiteral("s") : QStringLiteral("c")) + QString::number(bill) + QLatin1Char('-') +
           QString::number(n);
}

class Waiter {
public:
    Waiter(ProviderContainer& container, db::PosDatabase& database)
        : _container(container), _database(database) {}

    std::vector<Table> pool;
    std::vector<Table> sharedPool;  ///< the tables both terminals serve
    std::vector<QString> menu;

    /// The state of a screen that was just opened.
    void openScreen() {
        _state.reset();
        _state = RestaurantScreenState::fromContainer(_container, host);
        _state->markServing();
    }

    /// Selects the table, as a tap on its tile.
    QCoro::Task<void> select(Table table, std::optional<NewTicketResult> ticket = std::nullopt) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            WAITER_ACTION(_state->selectTable(table.table, table.area, ticket));
            if (_state->order() && _state->table() && _state->table()->tableId == table.table.tableId) co_return;
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
        throw std::runtime_error("the table could not be opened");
    }

    /// Adds the dishes with their tags to the selected table, as taps on the
    /// menu, and waits until the order is stored (the serving terminal may be
    /// down for a while). Dishes a refused save dropped (the other terminal
    /// changed or paid the table meanwhile) are entered again.
    QCoro::Task<bool> addDishes(Table table, std::vector<Dish> dishes, int bill, int firstTag) {
        std::map<QString, SaleLine> wanted;
        for (std::size_t i = 0; i < dishes.size(); ++i) {
            std::optional<SaleLine> line = test::demoDishLine(_database, dishes[i].name, dishes[i].quantity);
            if (!line) continue;
            line->description = tagOf(bill, firstTag + static_cast<int>(i));
            wanted.emplace(*line->description, *line);
        }
        if (wanted.empty()) co_return true;
        const auto listOf = [&wanted](const std::set<QString>& tags) {
            QStringList out;
            for (const QString& tag : tags) out << tag + QLatin1Char(':') + wanted.at(tag).quantity.toString();
            return out.join(QLatin1Char(','));
        };
        std::set<QString> missing;
        for (const auto& [tag, line] : wanted) missing.insert(tag);
        for (int attempt = 0; attempt < 50 && !missing.empty(); ++attempt) {
            if (!_state->order() || !_state->table() || _state->table()->tableId != table.table.tableId)
                co_await select(table);
            // Only what the order lacks: a dish of a save that went through
            // before the refusal is there already.
            std::erase_if(missing, [&](const QString& tag) { return hasTag(tag); });
            if (missing.empty()) break;
            if (attempt > 0) say(QStringLiteral("again ") + listOf(missing));
            std::vector<SaleLine> lines;
            for (const QString& tag : missing) {
                SaleLine line = wanted.at(tag);
                line.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                lines.push_back(line);
            }
            host.toasts.clear();
            const QString orderId = _state->order()->id;
            // Priced as the order screen prices a dish it adds.
            const auto calculator = _container.read(orderCalculatorProvider);
            _state->mutate([&](SaleDocument& order) {
                for (const SaleLine& line : lines) order.details.push_back(line);
                calculator->calculateAmounts(order);
            });
            say(QStringLiteral("saving %1").arg(bill));
            if (!co_await stored()) co_return false;
            std::set<QString> saved;
            for (const QString& tag : missing)
                if (hasTag(tag) && _state->order()->id == orderId) saved.insert(tag);
            if (saved.size() < missing.size() && !host.toasts.contains(restaurant_texts::reloadedLatest())) {
                // The table went: paid by the other terminal, with these
                // dishes or before they were stored. The store may still tell.
                const std::optional<SaleDocument> open = co_await openOrderOn(table);
                std::set<QString> unsure;
                for (const QString& tag : missing) {
                    if (saved.contains(tag)) continue;
                    const bool stored = open && std::any_of(open->details.begin(), open->details.end(),
                                                            [&](const SaleLine& l) { return l.description == tag; });
                    (stored ? saved : unsure).insert(tag);
                }
                if (!unsure.empty()) say(QStringLiteral("unsure ") + listOf(unsure));
                for (const QString& tag : unsure) missing.erase(tag);
            }
            if (!saved.empty()) say(QStringLiteral("saved ") + listOf(saved));
            for (const QString& tag : saved) missing.erase(tag);
        }
        co_return missing.empty();
    }

    bool hasTag(const QString& tag) const {
        const SaleDocument* order = _state->order() ? &*_state->order() : nullptr;
        return order && std::any_of(order->details.begin(), order->details.end(),
                                    [&](const SaleLine& line) { return line.description == tag; });
    }

    /// Waits for the queued saves and saves again while the last one failed.
    QCoro::Task<bool> stored() {
        for (int attempt = 0; attempt < 300; ++attempt) {
            WAITER_ACTION(_state->waitForSaves());
            if (!_state->unsaved()) co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            WAITER_ACTION(_state->persist());
        }
        co_return false;
    }

    /// Sends what the kitchen has not had, again while a printer refuses.
    QCoro::Task<bool> sendToKitchen() {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (!_state->order()) co_return true;
            if (!_state->pendingKitchen()) {
                if (!_state->unsaved()) co_return true;
                co_await stored();
                continue;
            }
            host.toasts.clear();
            if (std::exchange(_doubleSend, false)) {
                // A double tap: the second press is the same Send.
                say(QStringLiteral("moment doublesend"));
                QCoro::Task<void> first = _state->sendToKitchen();
                QCoro::Task<void> second = _state->sendToKitchen();
                WAITER_ACTION(std::move(first));
                WAITER_ACTION(std::move(second));
            } else {
                WAITER_ACTION(_state->sendToKitchen());
            }
            reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
            if (std::exchange(_visitAgain, false) && _state->table()) {
                // To the quick sale and back while the ticket's marks may
                // still wait: the screen is made again, as the router does.
                say(QStringLiteral("moment visit"));
                const Table at{*_state->table(), _state->order() ? _state->order()->areaName.value_or(QString())
                                                                  : QString()};
                openScreen();
                co_await select(at);
            }
            if (_state->pendingKitchen()) co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
        co_return false;
    }

    /// The kitchen message; the tickets themselves are told by the printing.
    void reportJobs(const QString& message) {
        say(QStringLiteral("kmsg ") + message.simplified());
        if (message.contains(kKitchen + QLatin1Char(':')) || message.contains(kBar + QLatin1Char(':')) ||
            message.contains(QStringLiteral("): ")))
            say(QStringLiteral("kfail ") + message.simplified());
    }

    /// Pays the selected table in full until it is free.
    QCoro::Task<bool> payInFull(const Table& table) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            if (!co_await sendToKitchen()) co_return false;
            host.toasts.clear();
            host.messages.clear();
            if (_state->order() && _state->order()->details.empty()) {
                // Opened, then cut short before any dish: nothing to pay.
                WAITER_ACTION(_state->cancelOrder());
            } else {
                WAITER_ACTION(_state->pay());
            }
            if (!co_await openOrderOn(table)) co_return true;
            for (const QString& text : host.toasts + host.messages) say(QStringLiteral("unpaid ") + text.simplified());
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            co_await select(table);
        }
        co_return false;
    }

    /// The stored open order of the table, through this terminal's store.
    QCoro::Task<std::optional<SaleDocument>> openOrderOn(const Table& table) {
        for (int attempt = 0; attempt < 300; ++attempt) {
            try {
                const QString id = table.table.tableId;
                const std::shared_ptr<TableOrderStore> store = _container.read(tableOrderStoreProvider);
                co_return co_await store->findOpenByTable(id);
            } catch (const std::exception&) {
                // The serving terminal is down: ask again in a moment.
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        }
        throw std::runtime_error("the table orders stay out of reach");
    }

    /// Pays whatever a killed run left on this terminal's tables, and what
    /// the shared tables hold.
    QCoro::Task<void> clearLeftovers() {
        std::vector<Table> tables = pool;
        tables.insert(tables.end(), sharedPool.begin(), sharedPool.end());
        for (const Table& table : tables) {
            if (!co_await openOrderOn(table)) continue;
            say(QStringLiteral("leftover ") + table.table.tableName);
            co_await select(table);
            if (!co_await payInFull(table)) throw std::runtime_error("a leftover table could not be paid");
        }
    }

    /// Once the store turned routing on, reads its parameters again, as
    /// the next pull would.
    QCoro::Task<void> followStoreParams() {
        if (_routed || !QFile::exists(QDir(arguments.folder).filePath(QStringLiteral("routed")))) co_return;
        _routed = true;
        _container.invalidate(systemParamsProvider);
        auto reload = _container.future(systemParamsProvider);
        const LoadedSystemParams loaded = co_await std::move(reload);
        say(QStringLiteral("routing %1").arg(loaded.params.printKitchen ? 1 : 0));
    }

    /// Sends the table to the kitchen and taps another table before the
    /// printers have answered.
    QCoro::Task<void> sendThenSwitch(Table other) {
        if (!_state->pendingKitchen()) co_return;
        host.toasts.clear();
        say(QStringLiteral("moment switch"));
        QCoro::Task<void> sending = _state->sendToKitchen();
        co_await select(other);
        WAITER_ACTION(std::move(sending));
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
    }

    /// Sends the table to the kitchen and, before the printers have
    /// answered, splits part of its first dish off to `other`, where those
    /// guests pay; then goes back to `at`.
    QCoro::Task<void> sendThenSplit(Table at, Table other) {
        if (!_state->pendingKitchen() || !_state->order() || _state->order()->details.empty()) co_return;
        const SaleLine& line = _state->order()->details.front();
        const Decimal one(1);
        host.toasts.clear();
        say(QStringLiteral("moment splitsend"));
        host.wantedTableId = other.table.tableId;
        host.splitPicks = std::vector<LinePick>{{line.id, line.quantity > one ? one : line.quantity}};
        QCoro::Task<void> sending = _state->sendToKitchen();
        WAITER_ACTION(_state->splitTable());
        host.splitPicks.reset();
        host.wantedTableId.reset();
        WAITER_ACTION(std::move(sending));
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.front());
        if (co_await openOrderOn(other)) {
            co_await select(other);
            if (!co_await payInFull(other)) throw std::runtime_error("the split table could not be paid");
        }
        if (co_await openOrderOn(at)) co_await select(at);
    }

    /// A dish ordered by mistake: added, sent to the kitchen and removed a
    /// moment later, before, while or after its ticket prints. The next Send
    /// prints its cancellation if the kitchen got it.
    QCoro::Task<void> sendThenCancel(int bill) {
        const QString tag = tagOf(bill, 90);
        std::optional<SaleLine> line = test::demoDishLine(_database, menu[static_cast<std::size_t>(bill) % menu.size()], 1);
        if (!line || !_state->order()) co_return;
        line->description = tag;
        line->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString lineId = line->id;
        say(QStringLiteral("moment cancel"));
        // Planned, so a kill before the removal pays it as any other dish.
        say(QStringLiteral("plan %1 %2:1").arg(bill).arg(tag));
        const auto calculator = _container.read(orderCalculatorProvider);
        _state->mutate([&](SaleDocument& order) {
            order.details.push_back(*line);
            calculator->calculateAmounts(order);
        });
        if (!co_await stored() || !hasTag(tag)) co_return;
        std::unique_ptr<RestaurantOrderEdits> edits = RestaurantOrderEdits::fromContainer(_container, *_state);
        host.toasts.clear();
        QCoro::Task<void> sending = _state->sendToKitchen();
        co_await QCoro::sleepFor(std::chrono::milliseconds(bill * 37 % 250));
        WAITER_ACTION(edits->removeLine(lineId));
        WAITER_ACTION(std::move(sending));
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        co_await stored();
        if (!hasTag(tag)) say(QStringLiteral("cancelled ") + tag);
    }

    /// Prints the provisional bill and taps `other` while it prints; tells
    /// when the printed order is stored without its mark.
    QCoro::Task<void> printThenSwitch(Table printed, Table other) {
        if (!_state->order() || _state->order()->details.empty()) co_return;
        const SaleDocument order = *_state->order();
        const int prints = host.provisionalPrinted;
        say(QStringLiteral("moment print"));
        host.provisionalHeld = true;
        QCoro::Task<void> printing = _state->printProvisional(order);
        co_await select(other);
        host.provisionalHeld = false;
        WAITER_ACTION(std::move(printing));
        // A mark the serving terminal could not take yet is tried again until
        // stored: judged once it no longer waits.
        const std::shared_ptr<TableOrderWriter> writer = _container.read(tableOrderWriterProvider);
        for (int wait = 0; wait < 600 && writer->billMarkPending(order.id); ++wait)
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        const std::optional<SaleDocument> stored = co_await openOrderOn(printed);
        if (host.provisionalPrinted > prints && stored && stored->id == order.id && !stored->provisionalPrintedAt)
            say(QStringLiteral("unmarked ") + printed.table.tableName);
        co_await select(printed);
    }

    /// Joins the other shared table into `table`, which the other terminal
    /// may be writing at that moment (its next save then meets a table that
    /// was joined away).
    QCoro::Task<void> joinOtherShared(Table table) {
        for (const Table& other : sharedPool) {
            if (other.table.tableId == table.table.tableId || !co_await openOrderOn(other)) continue;
            co_await select(table);
            say(QStringLiteral("moment join"));
            host.wantedTableId = other.table.tableId;
            WAITER_ACTION(_state->mergeTable());
            host.wantedTableId.reset();
            // What the other table held is sent with this one.
            if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
            co_return;
        }
    }

    /// Pays every line of the selected table by items: one last part that
    /// empties it, as the other terminal may be writing it.
    QCoro::Task<void> payAllByItems() {
        if (!co_await sendToKitchen() || !_state->order() || _state->order()->details.empty()) co_return;
        std::vector<LinePick> picks;
        for (const SaleLine& line : _state->order()->details) picks.push_back({line.id, line.quantity});
        host.splitMethod = SplitMethod::byItem;
        host.splitPicks = picks;
        say(QStringLiteral("moment lastpart"));
        WAITER_ACTION(_state->splitBill());
        host.splitPicks.reset();
    }

    QCoro::Task<void> playBill(int bill) {
        co_await followStoreParams();
        const BillScript script = scriptOf(bill, pool.size(), menu);
        const Table first = pool[static_cast<std::size_t>(script.first)];
        const Table second = pool[static_cast<std::size_t>(script.second)];
        QStringList plan;
        int tag = 0;
        for (const auto* dishes : {&script.opening, &script.more, &script.joined, &script.shared})
            for (const Dish& dish : *dishes)
                plan << tagOf(bill, tag++) + QLatin1Char(':') + QString::number(dish.quantity);
        say(QStringLiteral("plan %1 %2").arg(bill).arg(plan.join(QLatin1Char(','))));
        host.byTransfer = script.byTransfer;
        _doubleSend = script.doubleSend;
        _visitAgain = script.visitAgain;

        // Guests sit down and order; the dishes go to the kitchen. (Named
        // tickets: g++ 12 destroys a temporary handed to a coroutine inside a
        // co_await expression twice.)
        const NewTicketResult party{.numOfGuest = 2 + bill % 4};
        const NewTicketResult friends{.numOfGuest = 2};
        co_await select(first, party);
        if (!co_await addDishes(first, script.opening, bill, 0)) throw std::runtime_error("opening not stored");
        if (script.switchWhileSending) {
            co_await sendThenSwitch(second);
            co_await select(first);
        }
        // Once tickets go by product routes: each dish to one printer, so a
        // dish moved is never half delivered (a refusing printer's share of a
        // dish printed on both terminal printers stays with the line's id).
        if (script.splitWhileSending && _routed) co_await sendThenSplit(first, second);
        if (script.cancelWhileSending) co_await sendThenCancel(bill);
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        if (!co_await addDishes(first, script.more, bill, static_cast<int>(script.opening.size())))
            throw std::runtime_error("more dishes not stored");
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        const int joinedTag = static_cast<int>(script.opening.size() + script.more.size());

        Table at = first;
        if (script.tableStep == 1) {
            // The party moves to another table.
            for (int attempt = 0; attempt < 300; ++attempt) {
                host.wantedTableId = second.table.tableId;
                WAITER_ACTION(_state->moveTable());
                const bool atSecond = (co_await openOrderOn(second)).has_value();
                const bool atFirst = (co_await openOrderOn(first)).has_value();
                if (atSecond && !atFirst) break;
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                if (atFirst) co_await select(first);
            }
            at = second;
            co_await select(at);
        } else if (script.tableStep == 2) {
            // Friends at a second table order, then the tables are joined.
            co_await select(second, friends);
            if (!co_await addDishes(second, script.joined, bill, joinedTag)) throw std::runtime_error("joined not stored");
            if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
            co_await select(first);
            for (int attempt = 0; attempt < 300; ++attempt) {
                host.wantedTableId = second.table.tableId;
                WAITER_ACTION(_state->mergeTable());
                if (!co_await openOrderOn(second)) break;
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                co_await select(first);
            }
        } else if (script.tableStep == 3 && _state->order() && !_state->order()->details.empty()) {
            // Two guests move to another table with part of the first dish.
            const SaleLine& line = _state->order()->details.front();
            const QString lineId = line.id;
            const Decimal one(1);
            const Decimal quantity = line.quantity > one ? one : line.quantity;
            for (int attempt = 0; attempt < 300; ++attempt) {
                host.wantedTableId = second.table.tableId;
                host.splitPicks = std::vector<LinePick>{{lineId, quantity}};
                WAITER_ACTION(_state->splitTable());
                host.splitPicks.reset();
                if (co_await openOrderOn(second)) break;
                co_await QCoro::sleepFor(std::chrono::milliseconds(100));
                if (co_await openOrderOn(first)) co_await select(first);
            }
            // They pay at their new table.
            if (co_await openOrderOn(second)) {
                co_await select(second);
                if (!co_await payInFull(second)) throw std::runtime_error("the split table could not be paid");
            }
            if (co_await openOrderOn(first)) co_await select(first);
        }
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        if (script.printThenSwitch && co_await openOrderOn(at)) {
            const Table away = at.table.tableId == first.table.tableId ? second : first;
            co_await printThenSwitch(at, away);
        }

        if (script.payStep == 1 && _state->order() && !_state->order()->details.empty()) {
            // One guest pays part of the first dish, or all of it.
            const SaleLine& line = _state->order()->details.front();
            const Decimal one(1);
            host.splitMethod = SplitMethod::byItem;
            host.splitPicks = std::vector<LinePick>{{line.id, line.quantity > one ? one : line.quantity}};
            WAITER_ACTION(_state->splitBill());
            host.splitPicks.reset();
        } else if (script.payStep == 2) {
            host.splitMethod = SplitMethod::equal;
            host.shares = 2 + bill % 3;
            WAITER_ACTION(_state->splitBill());
        }
        if (co_await openOrderOn(at)) {
            co_await select(at);
            if (!co_await payInFull(at)) throw std::runtime_error("the table could not be paid");
        }

        if (!script.shared.empty() && !sharedPool.empty()) {
            // A shared table: the other terminal may be adding to it or
            // paying it at the same moment.
            const Table table = sharedPool[static_cast<std::size_t>(script.sharedTable) % sharedPool.size()];
            const int sharedTag = joinedTag + static_cast<int>(script.joined.size());
            co_await select(table);
            if (!co_await addDishes(table, script.shared, bill, sharedTag))
                throw std::runtime_error("shared dishes not stored");
            if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
            if (script.joinsShared) co_await joinOtherShared(table);
            if (script.paysShared && co_await openOrderOn(table)) {
                co_await select(table);
                if (script.paysSharedByItems) co_await payAllByItems();
                if (!co_await payInFull(table)) throw std::runtime_error("the shared table could not be paid");
            }
        }
        say(QStringLiteral("bill %1 done").arg(bill));
    }

    WaiterHost host;

private:
    ProviderContainer& _container;
    db::PosDatabase& _database;
    std::unique_ptr<RestaurantScreenState> _state;
    bool _routed = false;
    bool _doubleSend = false;  ///< the bill's next Send is a double tap
    bool _visitAgain = false;  ///< the screen is made again after the bill's next Send
};

std::vector<Table> tablesNamed(db::PosDatabase& database, const QStringList& names) {
    std::vector<Table> tables;
    for (const QString& name : names)
        if (const auto table = test::demoTable(database, name)) tables.push_back({table->first, table->second});
    return tables;
}

std::vector<Table> tablePool(db::PosDatabase& database, bool shared) {
    static const QStringList serverTables{QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2"), QStringLiteral("Bàn 3"),
                                          QStringLiteral("Bàn 4"), QStringLiteral("Bàn 5"), QStringLiteral("Bàn 6"),
                                          QStringLiteral("Bàn 7"), QStringLiteral("Bàn 8")};
    static const QStringList clientTables{QStringLiteral("Bàn 9"), QStringLiteral("Bàn 10"), QStringLiteral("ST1"),
                                          QStringLiteral("ST2"), QStringLiteral("ST3"), QStringLiteral("ST4")};
    static const QStringList sharedTables{QStringLiteral("ST5"), QStringLiteral("ST6")};
    return tablesNamed(database, shared ? sharedTables : arguments.serving ? serverTables : clientTables);
}

std::vector<QString> restaurantMenu(db::PosDatabase& database) {
    std::vector<QString> menu;
    for (const auto& row : database.rawSelect(
             QStringLiteral("SELECT product_name FROM products WHERE location_id = ? AND CAST(price AS REAL) > 0 "
                            "ORDER BY product_id"),
             {test::DemoStore::kRestaurantId}))
        menu.push_back(row.text(u"product_name").value_or(QString()));
    return menu;
}

QCoro::Task<void> drain(SyncEngine& engine) {
    for (int pass = 0; pass < 300; ++pass) {
        const SyncPushResult result = co_await engine.pushPending(true, true);
        if (result.idle) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));
    }
}

QCoro::Task<int> run() {
    const Arguments args = arguments;
    QDir().mkpath(args.folder);
    auto database = std::make_shared<db::PosDatabase>(QDir(args.folder).filePath(QStringLiteral("pos.sqlite")));
    test::RecordingNeighbours neighbours;
    test::DemoLanPorts ports{.server = args.lanPort, .beacon = args.beaconPort};
    std::vector<Override> overrides{databaseProvider.overrideWithValue(database),
                                    shellNeighboursProvider.overrideWithValue(neighbours.hooks),
                                    productImageRootProvider.overrideWithValue(
                                        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
    const std::optional<quint16> through =
        args.throughPort != 0 ? std::optional<quint16>(args.throughPort) : std::nullopt;
    for (Override& o : ports.overrides(through)) overrides.push_back(std::move(o));
    ProviderContainer container(std::move(overrides));

    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = args.baseUrl;
    QList<KitchenPrinterConfig> printers;
    for (const auto& [id, name, port, paper] : {std::tuple{QStringLiteral("K"), kKitchen, args.kitchenPort, PaperSize::k80},
                                                std::tuple{QStringLiteral("B"), kBar, args.barPort, PaperSize::k58}}) {
        KitchenPrinterConfig printer;
        printer.id = id;
        printer.name = name;
        printer.host = QStringLiteral("127.0.0.1");
        printer.port = port;
        printer.paperSize = paper;
        printers.append(printer);
    }
    const bool serving = args.serving;
    // Named, for the same reason as the arguments.
    const PosSettingsNotifier::Edit settings = [config, printers, serving](PosSettings s) {
        s.apiConfig = config;
        s.kitchenPrinters = printers;
        s.lanMode = serving ? LanMode::server : LanMode::client;
        s.lanServerHost = serving ? QString() : QStringLiteral("127.0.0.1");
        return s;
    };
    co_await container.read(posSettingsProvider).update(settings);
    container.read(apiConfigProvider).setState(config);

    const Credentials credentials{QStringLiteral("demo"), serving ? QStringLiteral("owner") : QStringLiteral("quanly"),
                             QStringLiteral("demo1234")};
    Session session = co_await signInWithPassword(container, credentials);
    session.locationId = test::DemoStore::kRestaurantId;
    session.locationName = QStringLiteral("Quán Phở Sài Gòn");
    container.read(sessionProvider).set(session);
    if (restaurantMenu(*database).empty()) co_await container.read(masterDataSyncProvider)->syncAll(true);

    const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    engine->start();
    if (serving) {
        const auto server = container.read(lanServerProvider);
        for (int wait = 0; wait < 200 && !(server && server->isRunning()); ++wait)
            co_await QCoro::sleepFor(std::chrono::milliseconds(25));
        if (!server || !server->isRunning()) throw std::runtime_error("the order server did not start");
        say(QStringLiteral("serving"));
    }

    // Every ticket a printer took, with the hash of its bytes and its dishes.
    KitchenPrintService::setPrintedListener([](const KitchenTicketPrinted& printed) {
        QStringList changes;
        for (const KitchenChange& change : printed.changes)
            changes << change.line.description.value_or(QStringLiteral("?")) + QLatin1Char(':') + change.delta.toString();
        const bool direct = printed.printerName == kKitchen || printed.printerName == kBar;
        say(QStringLiteral("ticket %1 %2 %3 %4")
                .arg(printed.destination,
                     QString::fromLatin1(QCryptographicHash::hash(printed.bytes, QCryptographicHash::Sha1).toHex()),
                     changes.join(QLatin1Char(',')), direct ? QStringLiteral("direct") : QStringLiteral("routed")));
    });
    Waiter waiter(container, *database);
    waiter.pool = tablePool(*database, false);
    waiter.sharedPool = tablePool(*database, true);
    waiter.menu = restaurantMenu(*database);
    if (waiter.pool.size() < 2 || waiter.menu.empty()) throw std::runtime_error("no tables or no menu");
    waiter.openScreen();
    co_await waiter.clearLeftovers();
    for (int bill = args.first; bill < args.first + args.count; ++bill) co_await waiter.playBill(bill);
    // What the shared tables still hold is paid before closing.
    co_await waiter.clearLeftovers();
    say(QStringLiteral("finished"));
    co_await drain(*engine);

    if (serving) {
        // Serves the client until the test says the day is over.
        const QString stop = QDir(args.folder).filePath(QStringLiteral("stop"));
        while (!QFile::exists(stop)) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            const SyncPushResult result = co_await engine->pushPending(true, true);
            (void)result;
        }
        co_await drain(*engine);
    }
    engine->stop();
    say(QStringLiteral("done"));
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 11 && argc != 12) {
        std::fprintf(stderr,
                     "usage: shop_day_restaurant_terminal <server|client> <profile folder> <base address> <lan port> "
                     "<beacon port> <kitchen port> <bar port> <seed> <first> <count> [<through port>]\n");
        return 2;
    }
    const auto port = [](const char* text) { return static_cast<quint16>(std::strtoul(text, nullptr, 10)); };
    arguments = {std::strcmp(argv[1], "server") == 0,
                 QString::fromLocal8Bit(argv[2]),
                 QString::fromLocal8Bit(argv[3]),
                 port(argv[4]),
                 port(argv[5]),
                 port(argv[6]),
                 port(argv[7]),
                 static_cast<std::uint32_t>(std::strtoul(argv[8], nullptr, 10)),
                 std::atoi(argv[9]),
                 std::atoi(argv[10]),
                 argc == 12 ? port(argv[11]) : quint16{0},
                 qEnvironmentVariableIsSet("RESTAURANT_DAY_MOMENTS")};
    return vyk::test::execTaskToExit(app, [] { return run(); });
}
