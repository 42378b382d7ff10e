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
//   ticket <host:port> <sha1> <tag>:<delta>,... <direct|routed> <line id>,...
//                                    a kitchen ticket a printer took: where,
//                                    the hash of its bytes, its changes, how
//                                    it was sent, the order line of each change
//   kmsg <text>, kfail <text>        the kitchen message; one naming a failure
//   leftover <table>                 a table a killed run left, paid now
//   error <text>, unpaid <text>      what an action showed when it failed
//   receipt <id>                     an invoice's receipt printed
//   elsewhere                        the waiter was told the table was paid
//                                    on another terminal
//   paid <id> <amount> <paid> <tag>:<qty>,...  an invoice stored (paid: cash
//                                    kept plus transfer)
//   transfer <intent> <amount>       a customer transferred by the QR
//   claim <intent> <amount> <cash> <bank> <change>  an invoice stored that
//                                    claims that transfer
//   gone <intent>                    the waiter was told the transfer's table
//                                    order is open nowhere (handled by hand)
//   kept <intent>                    ... that it goes with the table its
//                                    dishes were joined into
//   moment <switch|join|lastpart|splitsend|print|doublesend|visit|cancel|
//           splitthensend|paysend|failcancel|billedit|down|keptpay <table id>|
//           payduringsend|cancelduringsend|lostsave|keptrest <route> <amount>
//           <transfer>|keptjoin|sentback|downsend>
//                                    a harder moment begins
//   fault <moment> <text>            what a moment found wrong (the day fails)
//   lostword                         the waiter was told of another terminal's
//                                    change after a save whose answer was lost
//   lostdish <tag>                   ... a dish added meanwhile was dropped
//   halfcancel <tag>                 ... cancelled with Cancel pressed during a
//                                    Send a printer refused
//   sentdown <tag>                   a dish sent while the way to the serving
//                                    terminal is cut: the test kills this
//                                    terminal now; a new start must find it
//   wrongpay <tag> <tag>:<qty>,...   a Pay by items pressed during a Send
//                                    paid other than the part picked
//   edited <table>                   the other terminal saved the table while
//                                    its provisional bill printed
//   ask <join|edit|send> <table id>  this terminal asks the other (through
//                                    the test) to act on a table
//   joinaway <table id>, editfor <table id>  done as the other terminal asked
//   sendfor <table id>               a Send the other terminal asked begins
//   sentfor <table id> <tag>,...     ... ends, and the dishes it printed
//   halfsent <tag>,...               the dishes of a table whose Send was half
//                                    delivered, which either terminal may
//                                    send on
//   removing <tag>                   a dish ordered by mistake is being removed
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
// wait, and a dish ordered by mistake removed as its ticket prints; Send
// pressed right after "Split to table", Pay by items pressed while a Send
// prints (then a tap on another table), a shared table's provisional bill
// printed as the other terminal may edit it, and a transfer made as the
// other terminal joins the table away (asked by the test through the file
// "join" here; the transfer is then paid where the dishes went, in cash or
// by transfer, after a new start if a kill comes); Pay pressed while the
// table's Send prints; a party that orders one dish and leaves, Cancel
// pressed while its Send prints; a transfer kept for a table (the other
// terminal, asked, adds a dish as the customer transfers) then paid, the
// rest in cash or by card, by items, or with the transfer above what is
// left, sometimes after a join with another table keeping a transfer (made
// the same way), refused. The client also plays, on
// the network between it and the serving terminal (cut by the test when told,
// its word back the files "downarmed", "cut" and "losearmed" here): a printed
// dish removed while that way is cut, a Send as it goes down for over a
// minute, a dish added after a save whose answer was lost, a dish sent back
// and ordered again while the way is cut, and a dish sent while it is cut,
// then a kill (asked by "sentdown") and a new start.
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
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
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
#include "application/pay/dialogs/method_payment_state.h"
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
    /// The bills play the transfer made as the other terminal joins the
    /// table away too (RESTAURANT_DAY_KEPTPAY=0 leaves it out).
    bool keptPayOn = true;
    /// RESTAURANT_DAY_KEPTPAY_WIDER set: the transfer the other terminal
    /// meets with a join may be a part's (by items, equal shares) too, and
    /// either table of the join may hold a transfer kept for it already.
    bool keptPayWider = false;
    /// RESTAURANT_DAY_UNMENDED set: the bills play the dish sent back and
    /// ordered again while the way to the serving terminal is cut too (its
    /// dish is printed again once the way is back), and a dish dropped or a
    /// word of another terminal after a save whose answer was lost fails the
    /// day (else they are only told, and the dish entered again).
    bool unmended = false;
};
Arguments arguments;

const QString kKitchen = QStringLiteral("Bếp");
const QString kBar = QStringLiteral("Quầy bar");

/// Whether `text` is `pattern` with each U+0001 in it filled in.
bool madeFrom(const QString& text, const QString& pattern) {
    const QStringList pieces = pattern.split(QChar(1));
    if (pieces.size() < 2 || !text.startsWith(pieces.front())) return false;
    qsizetype at = pieces.front().size();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype found = pieces[i].isEmpty() ? at : text.indexOf(pieces[i], at);
        if (found < 0) return false;
        at = found + pieces[i].size();
    }
    return pieces.back().isEmpty() || text.endsWith(pieces.back());
}

/// While set, the dishes of every ticket printed are added to it.
QStringList* ticketTags = nullptr;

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
        if (document.keptTransfer) {
            // The dialog shows the transfer received as paid and asks for
            // the rest (none, with change, when it is above the bill): in
            // cash as proposed, or by card.
            MethodPaymentState dialog(document, {.method = byTransfer ? PaymentMethod::bank : PaymentMethod::cash});
            std::optional<PaymentOutcome> answer = dialog.confirm(true);
            if (!answer) {
                say(QStringLiteral("fault keptrest the dialog refused %1 of %2 with a transfer of %3: %4")
                        .arg(dialog.due().toString(), document.amount.toString(),
                             document.keptTransfer->amount.toString(),
                             dialog.error().value_or(QString()).simplified()));
                co_return std::nullopt;
            }
            answer->printChoice = ReceiptChoice::print;
            co_return answer;
        }
        if (byTransfer) {
            outcome.input.bank = document.amount;
        } else {
            outcome.input.cash = document.amount;
        }
        co_return outcome;
    }
    /// The customer scans the QR and transfers: the intent is paid, as the
    /// real dialog's dynamic QR tells. An order paid by QR already asks for
    /// no second transfer.
    QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount) override {
        ++qrDialogs;
        if (order.paidQrIntentId) co_return true;
        const QString tableId = order.tableId;
        // While the customer transfers, the other terminal may take the
        // table's dishes away (keptpay).
        if (auto during = std::exchange(whileTransferring, nullptr)) co_await during(tableId);
        const QString intent = QUuid::createUuid().toString(QUuid::WithoutBraces);
        order.paidQrIntentId = intent;
        lastIntent = intent;
        say(QStringLiteral("transfer %1 %2").arg(intent, amount.toString()));
        co_return true;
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
        // A transfer whose table's order is open nowhere any more, or was
        // joined into one keeping another transfer: the waiter is told to
        // handle it by hand.
        const QString marker(QChar(1));
        if (madeFrom(text, restaurant_texts::transferForGoneOrder(marker)) ||
            madeFrom(text, restaurant_texts::transferNotKeptJoined(marker, marker)))
            say(QStringLiteral("gone ") + lastIntent);
        if (madeFrom(text, restaurant_texts::transferKeptJoined(marker, marker)))
            say(QStringLiteral("kept ") + lastIntent);
    }
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) override {
        say(QStringLiteral("receipt ") + invoice.id);
        co_return RestaurantPrintReport{true, QStringLiteral("Receipt printed")};
    }
    void claimPaymentQrIfAny(SaleDocument invoice) override {
        // An invoice a transfer kept paid part of claims the transfer for
        // the rest beside it: told once, with each transfer it claims.
        if (invoice.id != lastInvoiceId) {
            lastInvoiceId = invoice.id;
            QStringList tags;
            for (const SaleLine& line : invoice.details)
                tags << line.description.value_or(QStringLiteral("?")) + QLatin1Char(':') + line.quantity.toString();
            say(QStringLiteral("paid %1 %2 %3 %4")
                    .arg(invoice.id, invoice.amount.toString(),
                         (invoice.paymentByCash + invoice.paymentByBank - invoice.changeAmount).toString(),
                         tags.join(QLatin1Char(','))));
            paidTags.push_back(tags);
        }
        if (invoice.paidQrIntentId)
            say(QStringLiteral("claim %1 %2 %3 %4 %5 %6")
                    .arg(*invoice.paidQrIntentId, invoice.amount.toString(), invoice.paymentByCash.toString(),
                         invoice.paymentByBank.toString(), invoice.changeAmount.toString(), invoice.id));
    }

    bool byTransfer = false;
    int shares = 2;
    std::optional<QString> wantedTableId;
    /// Runs once, while the customer of the next transfer pays (given the table).
    std::function<QCoro::Task<void>(QString)> whileTransferring;
    QString lastIntent;
    QString lastInvoiceId;
    std::vector<QStringList> paidTags;  ///< each invoice's dishes, as told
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
    bool splitThenSend = false;       ///< Send pressed right after "Split to table", the split not awaited
    bool payWhileSending = false;     ///< Pay by items pressed while a Send prints, then a tap elsewhere
    bool cancelUnsaved = false;       ///< (client) a printed dish removed while the way to the server is cut
    bool billWhileEdited = false;     ///< a shared table's bill printed as the other terminal edits it
    bool down = false;                ///< (client) the serving terminal out of reach for over a minute
    bool keptPay = false;             ///< a transfer received as the other terminal joins the table away
    bool halfSend = false;            ///< a shared table's Send half delivered, a split, the other's Send
    bool payDuringSend = false;       ///< Pay pressed while a Send prints
    bool cancelDuringSend = false;    ///< a party that leaves: Cancel pressed while its Send prints
    bool lostSave = false;            ///< (client) a dish added after a save whose answer was lost
    bool keptRest = false;            ///< a transfer kept for the table (the other terminal edits it meanwhile)
    int keptRoute = 0;                ///< ... then paid: 0 the rest in cash, 1 by card, 2 by items, 3 below it
    bool keptJoin = false;            ///< ... after a join with a table keeping one too, refused
    bool sentBack = false;            ///< (client) a dish sent back and ordered again while the way is cut
    bool downRestart = false;         ///< (client) a dish sent while the way is cut, then a kill and a start
};

/// The client's bills that find the serving terminal out of reach for over a
/// minute: one in this many.
constexpr unsigned kDownOneIn = 16;
/// ... and that send a dish while it is out of reach, then are killed: one in this many.
constexpr unsigned kDownRestartOneIn = 12;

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
        // Drawn after the moments above, for the same reason.
        script.splitThenSend = random() % 4 == 0;
        script.payWhileSending = random() % 4 == 0;
        const bool cancelUnsaved = random() % 4 == 0;
        script.billWhileEdited = random() % 3 == 0;
        const bool down = random() % kDownOneIn == 0;
        const bool keptPay = random() % 4 == 0;
        script.keptPay = keptPay && arguments.keptPayOn;
        script.halfSend = random() % 4 == 0;
        // The client's way to the server is the test's to cut.
        const bool cuttable = !arguments.serving && arguments.throughPort != 0;
        script.cancelUnsaved = cancelUnsaved && cuttable;
        script.down = down && cuttable;
        // Drawn after the moments above, for the same reason.
        script.payDuringSend = random() % 6 == 0;
        script.cancelDuringSend = random() % 8 == 0;
        script.lostSave = random() % 6 == 0 && cuttable;
        script.keptRest = random() % 6 == 0 && !script.keptPay;
        script.keptRoute = static_cast<int>(random() % 4);
        script.sentBack = random() % 6 == 0 && cuttable && arguments.unmended;
        script.downRestart = random() % kDownRestartOneIn == 0 && cuttable;
        script.keptJoin = script.keptRest && random() % 2 == 0;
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
    std::vector<Table> everyTable;  ///< both terminals' and the shared ones
    std::vector<QString> menu;

    /// The state of a screen that was just opened.
    void openScreen() {
        _state.reset();
        _state = RestaurantScreenState::fromContainer(_container, host);
        _state->markServing();
    }

    /// Selects the table, as a tap on its tile.
    QCoro::Task<void> select(Table table, std::optional<NewTicketResult> ticket = std::nullopt) {
        co_await answerTheOther();
        co_await selectOnly(table, ticket);
    }

    QCoro::Task<void> selectOnly(Table table, std::optional<NewTicketResult> ticket = std::nullopt) {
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
        co_await answerTheOther();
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
        co_await answerTheOther();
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
            message.contains(QStringLiteral("): "))) {
            say(QStringLiteral("kfail ") + message.simplified());
            ++_printFailures;
        }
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

    /// The split dialog's answers: one of the first dish (or all of it, if
    /// less) moved to `other`; the toasts cleared for what the moment shows.
    void pickFirstDishPartFor(const Table& other) {
        const SaleLine& line = _state->order()->details.front();
        const Decimal one(1);
        host.toasts.clear();
        host.wantedTableId = other.table.tableId;
        host.splitPicks = std::vector<LinePick>{{line.id, line.quantity > one ? one : line.quantity}};
    }

    /// Sends the table to the kitchen and, before the printers have
    /// answered, splits part of its first dish off to `other`, where those
    /// guests pay; then goes back to `at`.
    QCoro::Task<void> sendThenSplit(Table at, Table other) {
        if (!_state->pendingKitchen() || !_state->order() || _state->order()->details.empty()) co_return;
        say(QStringLiteral("moment splitsend"));
        pickFirstDishPartFor(other);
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

    /// A dish ordered by mistake (the bill's `n`th tag, a dish of the menu
    /// by `dish`), entered as any other (again when a refused save drops
    /// it); its line's id once stored. Planned first, so a kill before its
    /// removal pays it as any other dish.
    QCoro::Task<std::optional<QString>> orderByMistake(int bill, int n, std::size_t dish) {
        const std::optional<Table> at = heldTable();
        if (!at || !_state->order()) co_return std::nullopt;
        const QString tag = tagOf(bill, n);
        say(QStringLiteral("plan %1 %2:1").arg(bill).arg(tag));
        const std::vector<Dish> dishes{{menu[dish % menu.size()], 1}};
        if (!co_await addDishes(*at, dishes, bill, n)) co_return std::nullopt;
        for (const SaleLine& line : _state->order()->details)
            if (line.description == tag) co_return line.id;
        co_return std::nullopt;
    }

    /// A dish ordered by mistake: added, sent to the kitchen and removed a
    /// moment later, before, while or after its ticket prints. The next Send
    /// prints its cancellation if the kitchen got it.
    QCoro::Task<void> sendThenCancel(int bill) {
        const QString tag = tagOf(bill, 90);
        if (!_state->order()) co_return;
        say(QStringLiteral("moment cancel"));
        const std::optional<QString> mistake = co_await orderByMistake(bill, 90, static_cast<std::size_t>(bill));
        if (!mistake) co_return;
        const QString lineId = *mistake;
        std::unique_ptr<RestaurantOrderEdits> edits = RestaurantOrderEdits::fromContainer(_container, *_state);
        host.toasts.clear();
        QCoro::Task<void> sending = _state->sendToKitchen();
        co_await QCoro::sleepFor(std::chrono::milliseconds(bill * 37 % 250));
        say(QStringLiteral("removing ") + tag);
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

    /// What the other terminal asked of this one through the test (a file
    /// in the profile folder holding a table id), done as a waiter here
    /// would between two taps: "join" the table into the one held (a
    /// transfer is being made for it there), "edit" it (a dish more: its
    /// bill is being printed there) or "send" it to the kitchen. A request
    /// waits for a moment it can be done, at most a few seconds.
    QCoro::Task<void> answerTheOther() {
        if (_answering) co_return;
        _answering = true;
        const auto answered = qScopeGuard([this] { _answering = false; });
        for (const char* what : {"join", "edit", "send"}) {
            QFile asked(QDir(arguments.folder).filePath(QString::fromLatin1(what)));
            if (!asked.exists()) continue;
            const bool fresh = QFileInfo(asked).lastModified().msecsTo(QDateTime::currentDateTime()) < 6000;
            QString tableId;
            if (fresh && asked.open(QIODevice::ReadOnly)) tableId = QString::fromUtf8(asked.readAll()).trimmed();
            asked.close();
            bool done = tableId.isEmpty();
            if (!done && std::strcmp(what, "join") == 0) {
                done = co_await joinAway(tableId);
            } else if (!done && std::strcmp(what, "edit") == 0) {
                done = co_await editFor(tableId);
            } else if (!done) {
                done = co_await sendFor(tableId);
            }
            if (done) asked.remove();
        }
    }

    /// Whether the request is answered (done, or not to be done here).
    QCoro::Task<bool> joinAway(QString tableId) {
        if (!_state || !_state->order() || !_state->table() || _state->order()->details.empty() ||
            _state->order()->version == 0 || _state->unsaved())
            co_return false;
        if (_state->table()->tableId == tableId) co_return true;
        const std::shared_ptr<TableOrderStore> store = _container.read(tableOrderStoreProvider);
        if (!arguments.keptPayWider) {
            // One transfer kept per order: neither the table joined away nor
            // the one held may hold a transfer kept for it already.
            const QString heldId = _state->table()->tableId;
            std::optional<SaleDocument> asked;
            std::optional<SaleDocument> held;
            try {
                asked = co_await store->findOpenByTable(tableId);
                held = co_await store->findOpenByTable(heldId);
            } catch (const std::exception&) {
                co_return false;
            }
            if (!asked || asked->keptTransfer || !held || held->keptTransfer) co_return true;
            if (!_state || !_state->table() || _state->table()->tableId != heldId) co_return false;
        }
        const std::optional<QString> wanted = host.wantedTableId;
        host.wantedTableId = tableId;
        WAITER_ACTION(_state->mergeTable());
        host.wantedTableId = wanted;
        std::optional<SaleDocument> left;
        try {
            left = co_await store->findOpenByTable(tableId);
        } catch (const std::exception&) {
            co_return true;
        }
        if (!left) say(QStringLiteral("joinaway ") + tableId);
        co_return true;
    }

    /// Adds a dish of the bill being played to a shared table, then comes
    /// back to the table held.
    QCoro::Task<bool> editFor(QString tableId) {
        if (_bill < 0 || !heldTable() || _state->unsaved()) co_return false;
        const auto shared = std::find_if(everyTable.begin(), everyTable.end(),
                                         [&](const Table& t) { return t.table.tableId == tableId; });
        if (shared == everyTable.end()) co_return true;
        const Table table = *shared;
        const std::optional<Table> back = heldTable();
        if (!co_await openOrderOn(table)) co_return true;
        const int tag = 80 + _editsForTheOther++;
        const std::vector<Dish> dish{{menu[static_cast<std::size_t>(_bill + tag) % menu.size()], 1}};
        say(QStringLiteral("plan %1 %2:1").arg(_bill).arg(tagOf(_bill, tag)));
        if (!co_await addDishes(table, dish, _bill, tag)) throw std::runtime_error("a dish for the other not stored");
        say(QStringLiteral("editfor ") + tableId);
        if (back && back->table.tableId != tableId && co_await openOrderOn(*back)) co_await selectOnly(*back);
        co_return true;
    }

    /// The table the screen holds, as a tap on it would give it.
    std::optional<Table> heldTable() const {
        if (!_state || !_state->table()) return std::nullopt;
        return Table{*_state->table(), _state->order() ? _state->order()->areaName.value_or(QString()) : QString()};
    }

    /// Sends a shared table to the kitchen, then comes back to the table held.
    QCoro::Task<bool> sendFor(QString tableId) {
        if (!heldTable() || _state->unsaved()) co_return false;
        const auto shared = std::find_if(sharedPool.begin(), sharedPool.end(),
                                         [&](const Table& t) { return t.table.tableId == tableId; });
        if (shared == sharedPool.end()) co_return true;
        const Table table = *shared;
        const std::optional<Table> back = heldTable();
        if (!co_await openOrderOn(table)) co_return true;
        co_await selectOnly(table);
        host.toasts.clear();
        say(QStringLiteral("sendfor ") + tableId);
        QStringList printed;
        ticketTags = &printed;
        WAITER_ACTION(_state->sendToKitchen());
        ticketTags = nullptr;
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        printed.removeDuplicates();
        say(QStringLiteral("sentfor %1 %2").arg(tableId, printed.join(QLatin1Char(','))));
        if (back && back->table.tableId != tableId && co_await openOrderOn(*back)) co_await selectOnly(*back);
        co_return true;
    }

    /// A Send of dishes on a shared table half delivered (the bar printer
    /// refuses the ticket: the test makes it so when told), part of one of
    /// this bill's dishes there split off to `other`, then the other
    /// terminal asked to send the shared table (at most 8 s waited for); the
    /// guests split off pay at `other`. No printer prints a dish twice.
    QCoro::Task<void> sendHalfThenSplit(Table table, Table other, int bill) {
        if (!_state->pendingKitchen() || !_state->order() || !_state->table() ||
            _state->table()->tableId != table.table.tableId)
            co_return;
        say(QStringLiteral("moment halfsend"));
        const bool refusing = co_await testSays("barrefuses", false, 5000);
        QFile::remove(QDir(arguments.folder).filePath(QStringLiteral("barrefuses")));
        if (!refusing) co_return;
        host.toasts.clear();
        WAITER_ACTION(_state->sendToKitchen());
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        if (!_state->order() || !_state->table() || _state->table()->tableId != table.table.tableId) co_return;
        // What the table holds may now be sent on by either terminal.
        QStringList held;
        for (const SaleLine& line : _state->order()->details) held << line.description.value_or(QString());
        say(QStringLiteral("halfsent ") + held.join(QLatin1Char(',')));
        // One of this bill's dishes there, part of it.
        const QString mine = tagOf(bill, 0).section(QLatin1Char('-'), 0, 0) + QLatin1Char('-');
        std::optional<LinePick> pick;
        for (const SaleLine& line : _state->order()->details)
            if (line.description.value_or(QString()).startsWith(mine))
                pick = LinePick{line.id, line.quantity > Decimal(1) ? Decimal(1) : line.quantity};
        if (!pick) co_return;
        for (int attempt = 0; attempt < 50; ++attempt) {
            host.wantedTableId = other.table.tableId;
            host.splitPicks = std::vector<LinePick>{*pick};
            WAITER_ACTION(_state->splitTable());
            host.splitPicks.reset();
            host.wantedTableId.reset();
            if (co_await openOrderOn(other)) break;
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            if (!co_await openOrderOn(table)) break;
            co_await selectOnly(table);
        }
        // The other terminal's Send of the shared table.
        say(QStringLiteral("ask send ") + table.table.tableId);
        for (int wait = 0; wait < 80; ++wait) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            const std::optional<SaleDocument> stored = co_await openOrderOn(table);
            if (!stored || !KitchenPrintService::pendingTotal(&*stored)) break;
        }
        if (co_await openOrderOn(other)) {
            co_await select(other);
            if (!co_await payInFull(other)) throw std::runtime_error("the split table could not be paid");
        }
        if (co_await openOrderOn(table)) co_await select(table);
    }

    /// Waits (at most `ms`) until the file `name` in the profile folder
    /// exists, or (gone) no longer does: the test's word.
    /// (A plain name: see Arguments.)
    static QCoro::Task<bool> testSays(const char* name, bool gone, int ms) {
        const QString path = QDir(arguments.folder).filePath(QString::fromLatin1(name));
        for (int waited = 0; waited < ms; waited += 20) {
            if (QFile::exists(path) != gone) co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        co_return QFile::exists(path) != gone;
    }

    /// Sends the table to the kitchen right after pressing "Split to table"
    /// for part of its first dish, the split not awaited; the guests split
    /// off pay at `other`.
    QCoro::Task<void> splitThenSend(Table at, Table other) {
        if (!_state->pendingKitchen() || !_state->order() || _state->order()->details.empty()) co_return;
        say(QStringLiteral("moment splitthensend"));
        pickFirstDishPartFor(other);
        QCoro::Task<void> splitting = _state->splitTable();
        WAITER_ACTION(_state->sendToKitchen());
        WAITER_ACTION(std::move(splitting));
        host.splitPicks.reset();
        host.wantedTableId.reset();
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        if (co_await openOrderOn(other)) {
            co_await select(other);
            if (!co_await payInFull(other)) throw std::runtime_error("the split table could not be paid");
        }
        if (co_await openOrderOn(at)) co_await select(at);
    }

    /// Presses Send, then "Pay by items" for part of the first dish while
    /// the Send prints, and taps another table (one with an open order when
    /// there is one) before either ends: what is paid is the part picked on
    /// `at`, or nothing.
    QCoro::Task<void> payWhileSending(Table at, Table fallback) {
        if (!_state->pendingKitchen() || !_state->order() || _state->order()->details.empty()) co_return;
        std::optional<Table> away;
        for (const Table& shared : sharedPool)
            if (!away && co_await openOrderOn(shared)) away = shared;
        if (!away) away = fallback;
        if (!_state->pendingKitchen() || !_state->order() || _state->order()->details.empty() || !_state->table() ||
            _state->table()->tableId != at.table.tableId)
            co_return;
        const SaleLine& line = _state->order()->details.front();
        const Decimal one(1);
        const QString picked = line.description.value_or(QString());
        host.toasts.clear();
        say(QStringLiteral("moment paysend"));
        host.splitMethod = SplitMethod::byItem;
        host.splitPicks = std::vector<LinePick>{{line.id, line.quantity > one ? one : line.quantity}};
        const std::size_t before = host.paidTags.size();
        QCoro::Task<void> sending = _state->sendToKitchen();
        QCoro::Task<void> paying = _state->splitBill();
        co_await select(*away);
        WAITER_ACTION(std::move(sending));
        WAITER_ACTION(std::move(paying));
        host.splitPicks.reset();
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.front());
        for (std::size_t i = before; i < host.paidTags.size(); ++i) {
            const QStringList& tags = host.paidTags[i];
            if (tags.size() != 1 || tags.front().section(QLatin1Char(':'), 0, 0) != picked)
                say(QStringLiteral("wrongpay %1 %2").arg(picked, tags.join(QLatin1Char(','))));
        }
        if (co_await openOrderOn(at)) co_await select(at);
    }

    /// A dish ordered by mistake, sent to the kitchen and removed once its
    /// ticket printed while the way to the serving terminal is cut (the
    /// test cuts it when told): the removal is stored once the way is back,
    /// and the next Send prints its cancellation.
    QCoro::Task<void> cancelWhileCut(int bill) {
        const QString tag = tagOf(bill, 91);
        if (!_state->order()) co_return;
        const std::optional<QString> mistake = co_await orderByMistake(bill, 91, static_cast<std::size_t>(bill) + 1);
        if (!mistake) co_return;
        const QString lineId = *mistake;
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        if (!hasTag(tag)) co_return;
        say(QStringLiteral("moment failcancel"));
        const bool cut = co_await testSays("cut", false, 5000);
        std::unique_ptr<RestaurantOrderEdits> edits = RestaurantOrderEdits::fromContainer(_container, *_state);
        say(QStringLiteral("removing ") + tag);
        WAITER_ACTION(edits->removeLine(lineId));
        if (cut) co_await testSays("cut", true, 90000);
        co_await stored();
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        if (!hasTag(tag)) say(QStringLiteral("cancelled ") + tag);
    }

    /// Sends the table's dishes just as the way to the serving terminal goes
    /// down for over a minute (the test holds the ticket's marks on their way
    /// and cuts it when told); the waiter waits for it to come back, and
    /// nothing is printed again.
    QCoro::Task<void> sendWhileDown(Table at) {
        if (!_state->pendingKitchen() || !_state->order()) co_return;
        say(QStringLiteral("moment down"));
        if (!co_await testSays("downarmed", false, 5000)) co_return;
        host.toasts.clear();
        WAITER_ACTION(_state->sendToKitchen());
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        if (co_await testSays("cut", false, 15000)) co_await testSays("cut", true, 120000);
        // Back: the table as the serving terminal has it.
        if (co_await openOrderOn(at)) co_await select(at);
    }

    /// Prints the provisional bill of a shared table and holds it while the
    /// other terminal, asked through the test, adds a dish there (at most
    /// 6 s); tells when the
    /// printed order is stored without its mark.
    QCoro::Task<void> printWhileEdited(Table table) {
        if (!_state->order() || _state->order()->details.empty()) co_return;
        const SaleDocument order = *_state->order();
        const int prints = host.provisionalPrinted;
        say(QStringLiteral("moment billedit"));
        host.provisionalHeld = true;
        QCoro::Task<void> printing = _state->printProvisional(order);
        say(QStringLiteral("ask edit ") + table.table.tableId);
        bool edited = false;
        for (int wait = 0; wait < 60 && !edited; ++wait) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            const std::optional<SaleDocument> now = co_await openOrderOn(table);
            edited = !now || now->id != order.id || now->version != order.version;
        }
        host.provisionalHeld = false;
        WAITER_ACTION(std::move(printing));
        if (edited) say(QStringLiteral("edited ") + table.table.tableName);
        const std::shared_ptr<TableOrderWriter> writer = _container.read(tableOrderWriterProvider);
        for (int wait = 0; wait < 600 && writer->billMarkPending(order.id); ++wait)
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        const std::optional<SaleDocument> stored = co_await openOrderOn(table);
        if (host.provisionalPrinted > prints && stored && stored->id == order.id && !stored->provisionalPrintedAt)
            say(QStringLiteral("unmarked ") + table.table.tableName);
        if (stored) co_await select(table);
    }

    /// A dish more, added to the selected table and stored; the bill's
    /// `n`th tag, planned first.
    QCoro::Task<bool> addPlanned(Table table, int bill, int n, std::size_t dish) {
        say(QStringLiteral("plan %1 %2:1").arg(bill).arg(tagOf(bill, n)));
        const std::vector<Dish> dishes{{menu[dish % menu.size()], 1}};
        co_return co_await addDishes(table, dishes, bill, n);
    }

    /// Pay pressed while the table's Send prints: the payment waits for the
    /// ticket's marks and pays the table as stored, never refused as
    /// another terminal's change.
    QCoro::Task<void> payDuringSend(Table at, int bill) {
        co_await select(at);
        if (!co_await addPlanned(at, bill, 93, static_cast<std::size_t>(bill) + 3)) co_return;
        if (!_state->pendingKitchen() || !heldOn(at)) co_return;
        host.toasts.clear();
        host.messages.clear();
        say(QStringLiteral("moment payduringsend"));
        QCoro::Task<void> sending = _state->sendToKitchen();
        WAITER_ACTION(_state->pay());
        WAITER_ACTION(std::move(sending));
        if (host.toasts.contains(restaurant_texts::reloadedLatest()))
            say(QStringLiteral("fault payduringsend the payment was refused as another terminal's change on ") +
                at.table.tableName);
    }

    bool heldOn(const Table& table) const {
        return _state->order() && _state->table() && _state->table()->tableId == table.table.tableId;
    }

    /// A party that orders one dish and leaves: Cancel pressed while its
    /// Send prints. The cancellation waits for the ticket's marks, so the
    /// kitchen has the dish and its cancellation once each; a table the
    /// cancellation left open is paid.
    QCoro::Task<void> cancelDuringSend(Table first, Table second, int bill) {
        const std::optional<Table> free = co_await freeTable(first, second, bill);
        if (!free) co_return;
        const Table at = *free;
        const NewTicketResult party{.numOfGuest = 2};
        co_await select(at, party);
        const QString tag = tagOf(bill, 92);
        if (!co_await addPlanned(at, bill, 92, static_cast<std::size_t>(bill) + 5)) co_return;
        if (!_state->pendingKitchen() || !heldOn(at)) co_return;
        host.toasts.clear();
        say(QStringLiteral("moment cancelduringsend"));
        say(QStringLiteral("removing ") + tag);
        QCoro::Task<void> sending = _state->sendToKitchen();
        WAITER_ACTION(_state->cancelOrder());
        WAITER_ACTION(std::move(sending));
        const int failures = _printFailures;
        for (const QString& message : host.toasts) reportJobs(message);
        if (!co_await openOrderOn(at)) {
            say(QStringLiteral("cancelled ") + tag);
            // A printer refused the Send: the one that had the dish may be
            // left without its cancellation.
            if (_printFailures > failures) say(QStringLiteral("halfcancel ") + tag);
            co_return;
        }
        co_await select(at);
        if (!co_await payInFull(at)) throw std::runtime_error("a table left open by Cancel could not be paid");
    }

    /// One of this terminal's tables with no open order, other than the two
    /// the bill holds.
    QCoro::Task<std::optional<Table>> freeTable(Table first, Table second, int bill) {
        for (std::size_t i = 0; i < pool.size(); ++i) {
            const Table& table = pool[(static_cast<std::size_t>(bill) + i) % pool.size()];
            if (table.table.tableId == first.table.tableId || table.table.tableId == second.table.tableId) continue;
            if (!co_await openOrderOn(table)) co_return table;
        }
        co_return std::nullopt;
    }

    /// A dish added, its save stored by the serving terminal with the
    /// answer lost on the way (the test loses it when told), and another
    /// dish added meanwhile: both stay on the table, and no word of another
    /// terminal.
    QCoro::Task<void> addAfterALostSave(Table at, int bill) {
        if (!heldOn(at)) co_return;
        say(QStringLiteral("moment lostsave"));
        const bool armed = co_await testSays("losearmed", false, 5000);
        QFile::remove(QDir(arguments.folder).filePath(QStringLiteral("losearmed")));
        if (!armed || !heldOn(at)) co_return;
        std::vector<SaleLine> lines;
        for (int n : {94, 95}) {
            const QString tag = tagOf(bill, n);
            std::optional<SaleLine> line =
                test::demoDishLine(_database, menu[static_cast<std::size_t>(bill + n) % menu.size()], 1);
            if (!line) co_return;
            line->description = tag;
            line->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            lines.push_back(*line);
            say(QStringLiteral("plan %1 %2:1").arg(bill).arg(tag));
        }
        host.toasts.clear();
        const QString orderId = _state->order()->id;
        const auto calculator = _container.read(orderCalculatorProvider);
        for (const SaleLine& line : lines) {
            _state->mutate([&](SaleDocument& order) {
                order.details.push_back(line);
                calculator->calculateAmounts(order);
            });
            say(QStringLiteral("saving %1").arg(bill));
            // The next dish comes as the first save is on its way, or as its
            // answer is lost, or once it is known lost.
            co_await QCoro::sleepFor(std::chrono::milliseconds(bill % 3 * 20));
        }
        if (!co_await stored()) co_return;
        QStringList kept;
        for (const SaleLine& line : lines) {
            const QString tag = line.description.value_or(QString());
            if (hasTag(tag) && _state->order()->id == orderId) {
                kept << tag + QStringLiteral(":1");
            } else {
                say(arguments.unmended
                        ? QStringLiteral("fault lostsave dish %1 dropped after a save whose answer was lost").arg(tag)
                        : QStringLiteral("lostdish ") + tag);
            }
        }
        if (host.toasts.contains(restaurant_texts::reloadedLatest()))
            say(arguments.unmended ? QStringLiteral("fault lostsave the waiter was told of another terminal's change")
                                   : QStringLiteral("lostword"));
        if (!kept.isEmpty()) say(QStringLiteral("saved ") + kept.join(QLatin1Char(',')));
        // What was dropped is entered again, so the day goes on.
        for (const SaleLine& line : lines) {
            const QString tag = line.description.value_or(QString());
            if (hasTag(tag)) continue;
            const std::vector<Dish> dish{{line.productName, 1}};
            if (!co_await addDishes(at, dish, bill, tag.section(QLatin1Char('-'), 1).toInt()))
                throw std::runtime_error("a dish dropped after a lost answer not stored");
        }
    }

    /// Pays the table by transfer while the other terminal, asked through
    /// the test, adds a dish there: the payment is refused, and the
    /// transfer kept for the table. It is then paid (route): the rest in
    /// cash or by card, by items, or by items so that the transfer is above
    /// what is left (change handed back).
    QCoro::Task<void> payKeptRest(Table at, int route, std::optional<Table> joining = std::nullopt, int bill = -1) {
        if (!heldOn(at) || _state->order()->details.empty()) co_return;
        host.byTransfer = true;
        host.whileTransferring = [this](QString tableId) { return waitEditedByTheOther(std::move(tableId)); };
        host.toasts.clear();
        WAITER_ACTION(_state->pay());
        host.whileTransferring = nullptr;
        const std::optional<SaleDocument> open = co_await openOrderOn(at);
        if (!open || !open->keptTransfer) co_return;
        static const char* const routes[] = {"cash", "card", "items", "below"};
        say(QStringLiteral("moment keptrest %1 %2 %3")
                .arg(QString::fromLatin1(routes[route % 4]), open->amount.toString(),
                     open->keptTransfer->amount.toString()));
        co_await select(at);
        if (joining) co_await joinTwoKept(at, *joining, bill);
        if (!co_await sendToKitchen() || !heldOn(at) || _state->order()->details.empty()) co_return;
        host.byTransfer = route == 1;
        if (route < 2) co_return;  // paid in full by the bill
        const SaleDocument order = *_state->order();
        const Decimal kept = order.keptTransfer ? order.keptTransfer->amount : Decimal(0);
        std::optional<LinePick> pick;
        if (route == 3) {
            // A part below the transfer (so it stays with the rest) that
            // leaves less than the transfer.
            for (const SaleLine& line : order.details) {
                for (Decimal q(1); !(q > line.quantity) && !pick; q = q + Decimal(1)) {
                    const Decimal part = line.price * q;
                    if (part < kept && order.amount - part < kept) pick = LinePick{line.id, q};
                }
            }
        }
        if (!pick) {
            const SaleLine& line = order.details.front();
            pick = LinePick{line.id, line.quantity > Decimal(1) ? Decimal(1) : line.quantity};
        }
        host.splitMethod = SplitMethod::byItem;
        host.splitPicks = std::vector<LinePick>{*pick};
        WAITER_ACTION(_state->splitBill());
        host.splitPicks.reset();
    }

    /// Another party at `other` (a table free till now) pays by transfer as
    /// the other terminal adds a dish there, so that table keeps a transfer
    /// too; the waiter then joins it into `at`: refused with a word to pay
    /// one first, never a transfer dropped. The other party pays on its own.
    QCoro::Task<void> joinTwoKept(Table at, Table other, int bill) {
        const NewTicketResult party{.numOfGuest = 2};
        co_await select(other, party);
        if (!co_await addPlanned(other, bill, 97, static_cast<std::size_t>(bill) + 7)) co_return;
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        const bool byTransfer = host.byTransfer;
        host.byTransfer = true;
        host.whileTransferring = [this](QString tableId) { return waitEditedByTheOther(std::move(tableId)); };
        WAITER_ACTION(_state->pay());
        host.whileTransferring = nullptr;
        host.byTransfer = byTransfer;
        const std::optional<SaleDocument> kept = co_await openOrderOn(other);
        const std::optional<SaleDocument> held = co_await openOrderOn(at);
        if (kept && kept->keptTransfer && held && held->keptTransfer) {
            co_await select(at);
            say(QStringLiteral("moment keptjoin"));
            host.toasts.clear();
            const std::optional<QString> wanted = host.wantedTableId;
            host.wantedTableId = other.table.tableId;
            WAITER_ACTION(_state->mergeTable());
            host.wantedTableId = wanted;
            const bool refused = host.toasts.contains(restaurant_texts::joinKeepsTwoTransfers(other.table.tableName));
            if (!refused || !co_await openOrderOn(other))
                say(QStringLiteral("fault keptjoin joining %1 into %2, each keeping a transfer: %3")
                        .arg(other.table.tableName, at.table.tableName, host.toasts.join(QStringLiteral(" | "))));
        }
        if (co_await openOrderOn(other)) {
            co_await select(other);
            if (!co_await payInFull(other)) throw std::runtime_error("a table keeping a transfer could not be paid");
        }
        co_await select(at);
    }

    QCoro::Task<void> waitEditedByTheOther(QString tableId) {
        const std::optional<Table> table = tableById(tableId);
        if (!table) co_return;
        const std::optional<SaleDocument> before = co_await openOrderOn(*table);
        if (!before) co_return;
        say(QStringLiteral("ask edit ") + tableId);
        for (int wait = 0; wait < 40; ++wait) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            const std::optional<SaleDocument> now = co_await openOrderOn(*table);
            if (!now || now->id != before->id || now->version != before->version) co_return;
        }
    }

    std::optional<Table> tableById(const QString& tableId) const {
        for (const Table& table : everyTable)
            if (table.table.tableId == tableId) return table;
        return std::nullopt;
    }

    /// A dish sent back and ordered again while the way to the serving
    /// terminal is cut (the test cuts it when told): a printed line reduced
    /// to one, sent (its cancellation prints), raised again, sent (printed
    /// again); once the way is back the kitchen has had it as often as it
    /// is ordered, no more.
    QCoro::Task<void> sendBackAndOrderAgain(Table at, int bill) {
        if (!heldOn(at)) co_return;
        const QString mine = tagOf(bill, 0).section(QLatin1Char('-'), 0, 0) + QLatin1Char('-');
        std::optional<SaleLine> picked;
        for (const SaleLine& line : _state->order()->details)
            if (!picked && line.description.value_or(QString()).startsWith(mine) && line.quantity > Decimal(1) &&
                line.printedQuantity == line.quantity)
                picked = line;
        if (!picked) co_return;
        say(QStringLiteral("moment sentback"));
        const bool cut = co_await testSays("cut", false, 5000);
        std::unique_ptr<RestaurantOrderEdits> edits = RestaurantOrderEdits::fromContainer(_container, *_state);
        host.toasts.clear();
        WAITER_ACTION(edits->setLineQuantityChecked(picked->id, Decimal(1)));
        WAITER_ACTION(_state->sendToKitchen());
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        if (heldOn(at)) {
            host.toasts.clear();
            WAITER_ACTION(edits->setLineQuantityChecked(picked->id, picked->quantity));
            WAITER_ACTION(_state->sendToKitchen());
            reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        }
        if (cut) co_await testSays("cut", true, 90000);
        co_await stored();
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        // Ordered as planned again, or entered again as planned.
        if (heldOn(at)) {
            for (const SaleLine& line : _state->order()->details) {
                if (line.id != picked->id || line.quantity == picked->quantity) continue;
                WAITER_ACTION(edits->setLineQuantityChecked(picked->id, picked->quantity));
                if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
                break;
            }
        }
    }

    /// A dish added and sent while the way to the serving terminal is cut
    /// (the test cuts it when told); the test kills this terminal as soon
    /// as it is told, and the new start finds the dish on the table, to be
    /// paid once and printed once.
    QCoro::Task<void> sendDownThenKilled(Table at, int bill) {
        if (!heldOn(at)) co_return;
        say(QStringLiteral("moment downsend"));
        if (!co_await testSays("cut", false, 5000) || !heldOn(at)) co_return;
        const QString tag = tagOf(bill, 96);
        std::optional<SaleLine> line =
            test::demoDishLine(_database, menu[static_cast<std::size_t>(bill) * 3 % menu.size()], 1);
        if (!line) co_return;
        line->description = tag;
        line->id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        say(QStringLiteral("plan %1 %2:1").arg(bill).arg(tag));
        const auto calculator = _container.read(orderCalculatorProvider);
        _state->mutate([&](SaleDocument& order) {
            order.details.push_back(*line);
            calculator->calculateAmounts(order);
        });
        host.toasts.clear();
        WAITER_ACTION(_state->sendToKitchen());
        reportJobs(host.toasts.isEmpty() ? QString() : host.toasts.back());
        bool printed = false;
        for (const SaleLine& held : heldOn(at) ? _state->order()->details : std::vector<SaleLine>{})
            printed = printed || (held.id == line->id && held.printedQuantity == held.quantity);
        if (!printed) co_return;
        // Killed now: the dish waits in this terminal's journal alone.
        say(QStringLiteral("sentdown ") + tag);
        co_await QCoro::sleepFor(std::chrono::milliseconds(10000));
    }

    /// Arms the next transfer of this bill: while the customer pays, the
    /// test asks the other terminal to join the table into one it holds,
    /// and the waiter here waits (at most 8 s) for the table to empty.
    void armKeptPay() {
        // (The test passes the request on as "ask join <table id>".)
        host.whileTransferring = [this](QString tableId) { return waitJoinedAway(std::move(tableId)); };
    }

    QCoro::Task<void> waitJoinedAway(QString tableId) {
        say(QStringLiteral("moment keptpay ") + tableId);
        say(QStringLiteral("ask join ") + tableId);
        const std::shared_ptr<TableOrderStore> store = _container.read(tableOrderStoreProvider);
        for (int wait = 0; wait < 80; ++wait) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(100));
            try {
                if (!co_await store->findOpenByTable(tableId)) co_return;
            } catch (const std::exception&) {
                // The serving terminal is down: ask again in a moment.
            }
        }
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
        _bill = bill;
        _editsForTheOther = 0;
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
        if (script.splitWhileSending && _routed) {
            co_await sendThenSplit(first, second);
        } else if (script.splitThenSend) {
            co_await splitThenSend(first, second);
        }
        // The way to the serving terminal down as these dishes go, or the
        // next ones if these went already.
        bool downLeft = script.down;
        if (downLeft && _state->pendingKitchen()) {
            co_await sendWhileDown(first);
            downLeft = false;
        }
        if (script.cancelWhileSending) co_await sendThenCancel(bill);
        if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
        if (script.cancelUnsaved) co_await cancelWhileCut(bill);
        if (script.sentBack) co_await sendBackAndOrderAgain(first, bill);
        if (!co_await addDishes(first, script.more, bill, static_cast<int>(script.opening.size())))
            throw std::runtime_error("more dishes not stored");
        if (script.lostSave) co_await addAfterALostSave(first, bill);
        if (script.downRestart) co_await sendDownThenKilled(first, bill);
        if (downLeft) co_await sendWhileDown(first);
        if (script.payWhileSending) co_await payWhileSending(first, second);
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

        if (script.cancelDuringSend) {
            co_await cancelDuringSend(first, second, bill);
            if (co_await openOrderOn(at)) co_await select(at);
        }
        if (script.keptPay && arguments.keptPayWider) {
            host.byTransfer = true;
            armKeptPay();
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
        if (script.keptPay && !host.whileTransferring) {
            // The rest paid by transfer, which the other terminal meets with
            // a join.
            host.byTransfer = true;
            armKeptPay();
        }
        if (co_await openOrderOn(at)) {
            co_await select(at);
            if (script.payDuringSend && !script.keptPay) {
                co_await payDuringSend(at, bill);
            } else if (script.keptRest && !host.whileTransferring) {
                std::optional<Table> joining;
                if (script.keptJoin) joining = co_await freeTable(first, second, bill + 1);
                co_await payKeptRest(at, script.keptRoute, joining, bill);
            }
        }
        if (co_await openOrderOn(at)) {
            co_await select(at);
            if (!co_await payInFull(at)) throw std::runtime_error("the table could not be paid");
        }
        host.whileTransferring = nullptr;
        host.byTransfer = script.byTransfer;

        if (!script.shared.empty() && !sharedPool.empty()) {
            // A shared table: the other terminal may be adding to it or
            // paying it at the same moment.
            const Table table = sharedPool[static_cast<std::size_t>(script.sharedTable) % sharedPool.size()];
            const int sharedTag = joinedTag + static_cast<int>(script.joined.size());
            co_await select(table);
            if (!co_await addDishes(table, script.shared, bill, sharedTag))
                throw std::runtime_error("shared dishes not stored");
            if (script.halfSend) co_await sendHalfThenSplit(table, second, bill);
            if (!co_await sendToKitchen()) throw std::runtime_error("kitchen unreachable");
            if (script.billWhileEdited && co_await openOrderOn(table)) co_await printWhileEdited(table);
            if (script.joinsShared) co_await joinOtherShared(table);
            if (script.paysShared && co_await openOrderOn(table)) {
                co_await select(table);
                if (script.paysSharedByItems) co_await payAllByItems();
                if (!co_await payInFull(table)) throw std::runtime_error("the shared table could not be paid");
            }
        }
        _bill = -1;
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
    int _bill = -1;            ///< the bill being played, none between bills
    int _editsForTheOther = 0;  ///< dishes added to a shared table the other terminal asked
    bool _answering = false;    ///< doing what the other terminal asked
    int _printFailures = 0;     ///< kitchen messages naming a failure
};

std::vector<Table> tablesNamed(db::PosDatabase& database, const QStringList& names) {
    std::vector<Table> tables;
    for (const QString& name : names)
        if (const auto table = test::demoTable(database, name)) tables.push_back({table->first, table->second});
    return tables;
}

std::vector<Table> tablePool(db::PosDatabase& database, bool shared, bool all = false) {
    static const QStringList serverTables{QStringLiteral("Bàn 1"), QStringLiteral("Bàn 2"), QStringLiteral("Bàn 3"),
                                          QStringLiteral("Bàn 4"), QStringLiteral("Bàn 5"), QStringLiteral("Bàn 6"),
                                          QStringLiteral("Bàn 7"), QStringLiteral("Bàn 8")};
    static const QStringList clientTables{QStringLiteral("Bàn 9"), QStringLiteral("Bàn 10"), QStringLiteral("ST1"),
                                          QStringLiteral("ST2"), QStringLiteral("ST3"), QStringLiteral("ST4")};
    static const QStringList sharedTables{QStringLiteral("ST5"), QStringLiteral("ST6")};
    if (all) return tablesNamed(database, serverTables + clientTables + sharedTables);
    return tablesNamed(database, shared ? sharedTables : arguments.serving ? serverTables : clientTables);
}

/// Every table of the day, each terminal's and the shared ones.
std::vector<Table> everyTableOfTheDay(db::PosDatabase& database) {
    return tablePool(database, true, true);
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
        QStringList lines;
        for (const KitchenChange& change : printed.changes) {
            changes << change.line.description.value_or(QStringLiteral("?")) + QLatin1Char(':') + change.delta.toString();
            lines << (change.line.id.isEmpty() ? QStringLiteral("?") : change.line.id);
            if (ticketTags) *ticketTags << change.line.description.value_or(QStringLiteral("?"));
        }
        const bool direct = printed.printerName == kKitchen || printed.printerName == kBar;
        say(QStringLiteral("ticket %1 %2 %3 %4 %5")
                .arg(printed.destination,
                     QString::fromLatin1(QCryptographicHash::hash(printed.bytes, QCryptographicHash::Sha1).toHex()),
                     changes.join(QLatin1Char(',')), direct ? QStringLiteral("direct") : QStringLiteral("routed"),
                     lines.join(QLatin1Char(','))));
    });
    Waiter waiter(container, *database);
    waiter.pool = tablePool(*database, false);
    waiter.sharedPool = tablePool(*database, true);
    waiter.everyTable = everyTableOfTheDay(*database);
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
                 qEnvironmentVariableIsSet("RESTAURANT_DAY_MOMENTS"),
                 qgetenv("RESTAURANT_DAY_KEPTPAY") != "0",
                 qEnvironmentVariableIsSet("RESTAURANT_DAY_KEPTPAY_WIDER"),
                 qEnvironmentVariableIsSet("RESTAURANT_DAY_UNMENDED")};
    return vyk::test::execTaskToExit(app, [] { return run(); });
}
