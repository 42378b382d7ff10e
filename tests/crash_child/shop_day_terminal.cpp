// The shop day's counter terminal: a headless terminal of Tạp hóa Minh Anh
// on the demo store, with its own profile folder and database. It signs in,
// pulls the catalogue on its first start, then sells a seeded script of sales
// through the normal sale screen's own state (codes and barcodes typed into
// its search, the customer picked, Pay pressed), the pay flow and the
// finalisation the screens use (returns without their invoice, held sales
// resumed); only the dialogs answer from the script: the
// payment dialog, the customer picker, the shift's opening cash, and the
// transfer QR, which follows a real intent that the demo store marks paid.
// The counter is in PIN mode: the cashier types her PIN to sell (setting a
// new one the first time), the manager types his to open and close shifts
// and to take goods back, then the cashier takes the counter again.
// Receipts print to a capture printer on 127.0.0.1 when one is given.
// Goods come back against a past invoice too: the manager looks it up by its
// code (the lookup dialog's state), presses Return, keeps some of the lines
// and refunds them; a customer who owed on it has part kept on the account.
// Some sales carry a delivery or a gift wrap, which the store's invoice rules
// gate: the cashier answers the gate's dialogs as the script says.
// SHOP_DAY_SAVE_KILL="<sale> <n>" kills the terminal at the n-th write of
// that sale's own transaction (right after its commit when it has fewer).
//
// It prints one line per event for the test ("ready" once signed in):
//   committed <id> <amount> <lines> <cash> <bank> <prepaid> <loan> <shift>
//   shift <id> <invoices> <sales> <cash> <bank> <prepaid> <debt>
//   debt-refused <id> <customer> <loan>     the debt limit refused a payment
//   return-refused <code>                   nothing of the invoice was left
//   return-capped <code>                    more was asked than was left
//   saving <id>                             killed inside the sale's save
//   rule-gate passed|refused                the invoice-rule dialog's outcome
// Killed at random points by the test and started again; with a count of 0 it
// only drains its upload queue and prints "done".
//
//   shop_day_terminal <profile folder> <api base address> <seed> <first> <count> [<printer port>]
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QElapsedTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

#include "application/container/provider_container.h"
#include "shopday/save_write_kill.h"
#include "shopday/shop_day_seed.h"
#include "application/counter/counter_lock_state.h"
#include "application/invoice_rules/invoice_rule_gate.h"
#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "application/orders/invoice_lookup_state.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_wiring.h"
#include "application/pay/dialogs/bank_qr_flow.h"
#include "application/pay/dialogs/bank_qr_services.h"
#include "application/pay/dialogs/prepaid_card_state.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/paid_qr_intent_recovery.h"
#include "application/providers/cart_providers.h"
#include "application/providers/code_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/providers/sync_providers.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/picked_customer.h"
#include "application/sale/sale_screen_neighbours.h"
#include "application/shift/work_session_guard.h"
#include "application/sign_in/password_sign_in.h"
#include "core/current_sale.h"
#include "core/held_sales.h"
#include "core/local_sale_uploads.h"
#include "core/pos_settings_notifier.h"
#include "core/sale_uploads.h"
#include "core/sync_engine_uploads.h"
#include "core/work_session_controller.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/remote/api_config.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/sync_engine.h"
#include "domain/catalog/customer_prepaid_card.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/json.h"
#include "domain/money.h"
#include "domain/secure/memory_secure_storage.h"
#include "domain/sale/sale_document.h"
#include "domain/shift/session_summary.h"
#include "support/child_task_main.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/shell_test_support.h"
#include "crash_child/shop_day_counter_hosts.h"

using namespace vyk;
using namespace vyk::shop_day;

namespace {

QString text(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return QString();
    return QString::fromStdString(value.dump());
}

/// What the counter can type or pick, from the demo store's seed.
struct Counter {
    QStringList codes;     ///< product codes, typed
    QStringList barcodes;  ///< unit barcodes of the default units, scanned
    QStringList scaleLabels;  ///< weighing-scale labels of the weighed item, scanned
    std::vector<PickedCustomer> customers;
    /// Card code → its owner's position in `customers`.
    std::vector<std::pair<QString, int>> cards;
    /// The customer who owes close to the store's debt limit, in `customers`.
    int debtor = -1;
};

Counter counterOfSeed() {
    Counter counter;
    const Json seed = test::shopDaySeed();
    for (const int grams : {250, 480, 1000, 1275, 2500})
        counter.scaleLabels << test::scaleWeightLabel(test::kShopDayScaleItemCode, grams);
    for (const Json& product : json::member(seed, "products")) {
        if (text(json::member(product, "location_id")) != test::DemoStore::kMinimartId) continue;
        if (text(json::member(product, "product_type")) != u"1") continue;
        counter.codes << text(json::member(product, "product_code"));
        for (const Json& unit : json::member(product, "product_unit_products")) {
            if (text(json::member(unit, "default_unit")) == u"1" && !text(json::member(unit, "barcode")).isEmpty())
                counter.barcodes << text(json::member(unit, "barcode"));
        }
    }
    QHash<QString, int> position;
    for (const Json& customer : json::member(seed, "customers")) {
        if (text(json::member(customer, "is_default")) == u"1") continue;
        PickedCustomer picked;
        picked.customerId = text(json::member(customer, "customer_id"));
        picked.customerCategoryId = text(json::member(customer, "customer_category_id"));
        picked.customerName = text(json::member(customer, "customer_full_name"));
        picked.customerCode = text(json::member(customer, "customer_code"));
        picked.customerPhone = text(json::member(customer, "mobile"));
        position.insert(picked.customerId, static_cast<int>(counter.customers.size()));
        if (picked.customerId == test::kShopDayDebtorId) counter.debtor = static_cast<int>(counter.customers.size());
        counter.customers.push_back(picked);
    }
    for (const Json& card : json::member(seed, "prepaidCards")) {
        const auto owner = position.constFind(text(json::member(card, "customer_id")));
        if (owner != position.constEnd()) counter.cards.emplace_back(text(json::member(card, "card_code")), *owner);
    }
    return counter;
}

/// The counter as a small file in the profile folder: the seed it comes from
/// is a large document that takes a start longer to read than to sell a
/// sale, and every start of the day reads the same counter.
Json counterJson(const Counter& counter) {
    const auto list = [](const QStringList& texts) {
        Json out = Json::array();
        for (const QString& t : texts) out.push_back(t.toStdString());
        return out;
    };
    Json customers = Json::array();
    for (const PickedCustomer& c : counter.customers)
        customers.push_back(Json::array({c.customerId.toStdString(), c.customerCategoryId.toStdString(),
                                         c.customerName.value_or(QString()).toStdString(),
                                         c.customerCode.value_or(QString()).toStdString(),
                                         c.customerPhone.value_or(QString()).toStdString()}));
    Json cards = Json::array();
    for (const auto& [code, owner] : counter.cards) cards.push_back(Json::array({code.toStdString(), owner}));
    return Json{{"codes", list(counter.codes)},         {"barcodes", list(counter.barcodes)},
                {"scaleLabels", list(counter.scaleLabels)}, {"customers", customers},
                {"cards", cards},                         {"debtor", counter.debtor}};
}

std::optional<Counter> counterFromJson(const Json& json) {
    try {
        const auto list = [](const Json& texts) {
            QStringList out;
            for (const Json& t : texts) out << QString::fromStdString(t.get<std::string>());
            return out;
        };
        Counter counter;
        counter.codes = list(json.at("codes"));
        counter.barcodes = list(json.at("barcodes"));
        counter.scaleLabels = list(json.at("scaleLabels"));
        for (const Json& c : json.at("customers")) {
            PickedCustomer picked;
            picked.customerId = QString::fromStdString(c.at(0).get<std::string>());
            picked.customerCategoryId = QString::fromStdString(c.at(1).get<std::string>());
            picked.customerName = QString::fromStdString(c.at(2).get<std::string>());
            picked.customerCode = QString::fromStdString(c.at(3).get<std::string>());
            picked.customerPhone = QString::fromStdString(c.at(4).get<std::string>());
            counter.customers.push_back(picked);
        }
        for (const Json& card : json.at("cards"))
            counter.cards.emplace_back(QString::fromStdString(card.at(0).get<std::string>()), card.at(1).get<int>());
        counter.debtor = json.at("debtor").get<int>();
        return counter;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

/// The counter of the seed, read from `folder` when an earlier start kept it
/// there, else made and kept.
Counter counterKeptIn(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("shop_day_counter.json"));
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        if (const std::optional<Json> json = json::parse(kept.readAll()))
            if (std::optional<Counter> counter = counterFromJson(*json)) return *counter;
    }
    const Counter counter = counterOfSeed();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QByteArray::fromStdString(counterJson(counter).dump()));
        file.commit();
    }
    return counter;
}

enum class Pay { cash, bank, mixed, debt, prepaid };

/// Sale `number` of the day: the same entries, customer and payment for one
/// seed whenever it is made.
struct ScriptedSale {
    QStringList entries;  ///< typed into the search, Enter after each
    std::optional<PickedCustomer> customer;
    std::optional<QString> card;
    Pay pay = Pay::cash;
    bool holdFirst = false;  ///< held, another sale made, then resumed
    bool goodsBack = false;  ///< a return without its invoice, refunded in cash
    /// A past invoice of the day looked up by its code and partly returned;
    /// `returnPick` chooses the invoice and the lines.
    bool returnOf = false;
    std::uint32_t returnPick = 0;
    /// The return asks for more than the invoice has left.
    bool returnMore = false;
    /// Whom the cashier picks when the store's invoice rules ask for a
    /// customer (a delivery or a gift wrap on a sale without one).
    std::optional<PickedCustomer> ruleCustomer;
};

/// The store's services the invoice rules watch: a delivery needs a customer
/// and a waybill code, a gift wrap the customer's birthday and a check.
const QStringList kRuledServices{QStringLiteral("DV001"), QStringLiteral("DV002")};

ScriptedSale scriptedSale(const Counter& counter, std::uint32_t seed, int number) {
    std::mt19937 random(seed * 1000003u + static_cast<std::uint32_t>(number));
    ScriptedSale sale;
    const int lines = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < lines; ++i) {
        const std::uint32_t way = random() % 6;
        const bool weighed = way == 0 && !counter.scaleLabels.isEmpty();
        const bool scan = way % 2 == 1 && !counter.barcodes.isEmpty();
        const QStringList& from = weighed ? counter.scaleLabels : scan ? counter.barcodes : counter.codes;
        sale.entries << from[static_cast<int>(random() % from.size())];
    }
    switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            sale.pay = Pay::cash;
            break;
        case 3:
            sale.pay = Pay::bank;
            break;
        case 4:
            sale.pay = Pay::mixed;
            break;
        case 5:
            sale.pay = Pay::debt;
            break;
        default:
            sale.pay = counter.cards.empty() ? Pay::cash : Pay::prepaid;
            break;
    }
    if (sale.pay == Pay::prepaid) {
        const auto& [card, owner] = counter.cards[random() % counter.cards.size()];
        sale.card = card;
        sale.customer = counter.customers[static_cast<std::size_t>(owner)];
    } else if ((sale.pay == Pay::debt || random() % 4 == 0) && !counter.customers.empty()) {
        sale.customer = counter.customers[random() % counter.customers.size()];
        // Half the debt goes to the customer near the limit, until it refuses.
        if (sale.pay == Pay::debt && counter.debtor >= 0 && random() % 2 == 0)
            sale.customer = counter.customers[static_cast<std::size_t>(counter.debtor)];
    }
    if (random() % 10 == 0 && !counter.customers.empty()) {
        sale.entries << kRuledServices[static_cast<int>(random() % kRuledServices.size())];
        sale.ruleCustomer = counter.customers[random() % counter.customers.size()];
    }
    sale.holdFirst = random() % 12 == 0;
    if (random() % 15 == 0) {
        const QString entry = sale.entries.front();
        sale = ScriptedSale{};
        sale.entries = {entry};
        sale.goodsBack = true;
    } else if (random() % 12 == 0) {
        const std::uint32_t pick = random();
        sale = ScriptedSale{};
        sale.returnOf = true;
        sale.returnPick = pick;
        sale.returnMore = pick % 3 == 0;
    }
    return sale;
}

/// Sales of one shift: the shift closes before the sale after a multiple of it.
constexpr int kShiftLength = 40;

/// The command line, read once in main: g++ 12 frees a text handed to a
/// coroutine's parameter inside a co_await expression twice, so none is.
struct Arguments {
    QString folder;
    QString baseUrl;
    std::uint32_t seed = 0;
    int first = 0;
    int count = 0;
    quint16 printerPort = 0;
};
Arguments arguments;

int catalogueSize(db::PosDatabase& database) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT count(*) AS n FROM products WHERE location_id = ?"), {test::DemoStore::kMinimartId});
    return rows.empty() ? 0 : rows.front().text(u"n").value_or(QStringLiteral("0")).toInt();
}

/// The payment dialog's answer for `sale` on the cart's document; none when
/// the sale cannot be paid so (the card unknown or short): then it is paid
/// in cash.
QCoro::Task<PaymentOutcome> paymentFor(ProviderContainer& c, const ScriptedSale& sale, SaleDocument document) {
    PaymentOutcome outcome;
    const Decimal due = document.amount;
    if (due < Decimal()) {
        // Goods back: the whole amount refunded in cash; a customer who owed
        // on the invoice has about half kept on the account instead.
        outcome.input.cash = due;
        if (sale.pay == Pay::debt) outcome.input.cash = -((-due / Decimal(2000)).floor(0) * Decimal(1000));
        co_return outcome;
    }
    switch (sale.pay) {
        case Pay::bank:
            outcome.input.bank = due;
            co_return outcome;
        case Pay::mixed: {
            const Decimal cash = Money::roundDown(Money::div(due, Decimal(2)), 0);
            outcome.input.cash = cash;
            outcome.input.bank = due - cash;
            co_return outcome;
        }
        case Pay::debt:
            // Part in cash, the rest on the customer's account.
            outcome.input.cash = (due / Decimal(3000)).floor(0) * Decimal(1000);
            co_return outcome;
        case Pay::prepaid: {
            PrepaidCardState card({.amount = due, .customerId = document.customerId});
            for (const QChar ch : *sale.card) card.swipeCharacter(QString(ch));
            const std::optional<QString> number = card.submitSwipe();
            const std::optional<Session> session = c.read(sessionProvider).state();
            if (number && session) {
                try {
                    const PosIdentity identity = session->identity();
                    const QString typed = *number;
                    card.lookupDone(co_await c.read(masterDataGatewayProvider)->getPrepaidCardByNumber(identity, typed));
                } catch (...) {
                    card.lookupFailed();
                }
            }
            if (const std::optional<PrepaidCardResult> paid = card.confirm(false)) {
                outcome.input.prepaid = paid->prepaidAmount;
                outcome.input.cash = due - paid->prepaidAmount;
                outcome.input.cardId = paid->cardId;
                outcome.input.cardCode = paid->cardCode;
                outcome.input.cardHolderName = paid->cardHolderName;
                outcome.prepaidBalance = paid->balanceAfter;
                co_return outcome;
            }
            break;
        }
        case Pay::cash:
            break;
    }
    // Cash, with change from a round note.
    outcome.input.cash = ((due + Decimal(1)) / Decimal(10000)).ceil(0) * Decimal(10000);
    co_return outcome;
}

/// Types the entries into the screen's search, Enter after each.
QCoro::Task<void> enterLines(NormalSaleState& screen, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString typed = entry;
        co_await screen.submitSearchText(typed);
    }
}

QCoro::Task<bool> sellAtCounter(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                                CounterScreenHost& host, const ScriptedSale& sale);
QCoro::Task<bool> returnPastInvoice(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                                    CounterScreenHost& host, const ScriptedSale& sale);
QCoro::Task<bool> payCart(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                          CounterScreenHost& host, const ScriptedSale& sale);

/// Sells one scripted sale; goods back are the manager's, who hands the
/// counter back after. False when the cart was not paid.
QCoro::Task<bool> sell(ProviderContainer& c, CounterPad& pad, NormalSaleState& screen, CounterCompletion& completion,
                       CounterScreenHost& host, const ScriptedSale& sale) {
    if (!sale.goodsBack && !sale.returnOf) co_return co_await sellAtCounter(c, screen, completion, host, sale);
    co_await pad.take(Staff::manager);
    const bool sold = sale.returnOf ? co_await returnPastInvoice(c, screen, completion, host, sale)
                                    : co_await sellAtCounter(c, screen, completion, host, sale);
    co_await pad.take(Staff::cashier);
    co_return sold;
}

/// One scripted sale at the counter as it stands.
QCoro::Task<bool> sellAtCounter(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                                CounterScreenHost& host, const ScriptedSale& sale) {
    CurrentSale& cart = c.read(currentSaleProvider);
    host.snackBars.clear();
    if (sale.goodsBack) co_await screen.returnGoods();
    co_await enterLines(screen, sale.entries);
    if (cart.state().details.empty()) co_return false;
    completion.customer = sale.customer ? sale.customer : sale.ruleCustomer;
    if (sale.customer) co_await screen.pickCustomer();
    co_return co_await payCart(c, screen, completion, host, sale);
}

/// Pays the cart as the script says; in cash when that is refused.
QCoro::Task<bool> payCart(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                          CounterScreenHost& host, const ScriptedSale& sale) {
    CurrentSale& cart = c.read(currentSaleProvider);
    const QString id = cart.state().id;
    for (int attempt = 0; attempt < 2 && cart.state().id == id; ++attempt) {
        ScriptedSale paying = sale;
        if (attempt > 0) paying.pay = Pay::cash;  // refused (a debt over the limit, the QR unpaid): cash
        completion.payment = co_await paymentFor(c, paying, cart.state());
        co_await screen.pay();
    }
    if (cart.state().id == id) {
        std::fprintf(stderr, "not paid: %s\n", qPrintable(host.snackBars.join(QStringLiteral(" | "))));
        screen.beginNewSale();
        co_return false;
    }
    co_return true;
}

/// The codes of the invoices sold on this terminal, oldest first.
QStringList invoiceCodesOfTheDay(db::PosDatabase& database) {
    QStringList codes;
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT payload ->> '$.orderCode' AS code FROM orders WHERE disp_status = '1' AND "
                       "CAST(payload ->> '$.amount' AS REAL) > 0 AND upper(payload ->> '$.orderCode') LIKE 'BL%' "
                       "ORDER BY rowid"));
    for (const auto& row : rows) codes << row.text(u"code").value_or(QString());
    codes.removeAll(QString());
    return codes;
}

/// Goods back against a past invoice: looked up by its code, Return
/// pressed, some lines kept (or, asking too much, every line at more than
/// was sold), refunded.
QCoro::Task<bool> returnPastInvoice(ProviderContainer& c, NormalSaleState& screen, CounterCompletion& completion,
                                    CounterScreenHost& host, const ScriptedSale& sale) {
    CurrentSale& cart = c.read(currentSaleProvider);
    const QStringList codes = invoiceCodesOfTheDay(*c.read(databaseProvider));
    if (codes.isEmpty()) co_return false;
    std::mt19937 random(sale.returnPick);
    const QString code = codes[static_cast<int>(random() % codes.size())];
    host.snackBars.clear();
    lookupCode = code;
    co_await screen.lookupInvoice();
    if (!cart.isEditing() || cart.state().code.value_or(QString()).compare(code, Qt::CaseInsensitive) != 0) {
        std::fprintf(stderr, "invoice %s not opened\n", qPrintable(code));
        co_return false;
    }
    const SaleDocument invoice = cart.state();
    co_await screen.returnGoods();
    const SaleDocument proposed = cart.state();
    if (!(proposed.amount < Decimal()) ||
        proposed.refTransactionCode.value_or(QString()).compare(code, Qt::CaseInsensitive) != 0) {
        std::printf("return-refused %s\n", qPrintable(code));
        std::fflush(stdout);
        screen.beginNewSale();
        co_return false;
    }
    bool capped = false;
    for (const SaleLine& line : proposed.details) {
        if (sale.returnMore) {
            // The whole line and one more, whatever came back before.
            Decimal sold;
            for (const SaleLine& source : invoice.details)
                if (source.productId == line.productId && source.productUnitId == line.productUnitId)
                    sold += source.quantity;
            const Decimal asked = -(sold + Decimal(1));
            co_await screen.setLineQuantity(line.id, asked);
            for (const SaleLine& now : cart.state().details)
                if (now.id == line.id && now.quantity != asked) capped = true;
            continue;
        }
        const std::uint32_t way = random() % 3;
        if (way == 0 && cart.state().details.size() > 1) {
            screen.removeLine(line.id);
        } else if (way == 1 && line.quantity < Decimal(-1) && line.quantity == line.quantity.floor(0)) {
            co_await screen.setLineQuantity(line.id, line.quantity + Decimal(1));
        }
    }
    if (capped) {
        std::printf("return-capped %s\n", qPrintable(code));
        std::fflush(stdout);
    }
    ScriptedSale refund;
    if (invoice.loanAmount > Decimal()) refund.pay = Pay::debt;
    co_return co_await payCart(c, screen, completion, host, refund);
}

/// With SHOP_DAY_TIMING set, when each stage of a run was reached (ms since
/// the process started), to see where a block's time goes.
QElapsedTimer sinceStart;
void stage(const char* name) {
    if (qEnvironmentVariableIsSet("SHOP_DAY_TIMING"))
        std::fprintf(stderr, "stage %s at %lld ms\n", name, static_cast<long long>(sinceStart.elapsed()));
}

QCoro::Task<int> run() {
    stage("event loop");
    const QString folder = arguments.folder;
    const QString baseUrl = arguments.baseUrl;
    const std::uint32_t seed = arguments.seed;
    const int first = arguments.first;
    const int count = arguments.count;
    const quint16 printerPort = arguments.printerPort;
    QDir().mkpath(folder);
    auto database = std::make_shared<db::PosDatabase>(QDir(folder).filePath(QStringLiteral("pos.sqlite")));
    stage("database");
    test::RecordingNeighbours neighbours;
    std::shared_ptr<CounterCompletion> completion;
    ProviderContainer container({databaseProvider.overrideWithValue(database),
                                 shellNeighboursProvider.overrideWithValue(neighbours.hooks),
                                 productImageRootProvider.overrideWithValue(
                                     []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }),
                                 counterSecureStorageProvider.overrideWithValue(
                                     std::static_pointer_cast<SecureStorage>(std::make_shared<MemorySecureStorage>())),
                                 saleCompletionProvider.overrideWith([&completion](const Ref&) {
                                     return std::static_pointer_cast<SaleCompletion>(completion);
                                 }),
                                 saleScreenNeighboursProvider.overrideWith([](const Ref& ref) {
                                     auto hooks = std::make_shared<SaleScreenNeighbours>();
                                     ProviderContainer* c = &ref.container();
                                     hooks->invoiceLookup = [c](SaleScreenHost&) { return lookUpInvoice(c); };
                                     return hooks;
                                 }),
                                 saleUploadsProvider.overrideWith([database](const Ref& ref) {
                                     std::shared_ptr<SaleUploads> inner;
                                     if (auto engine = ref.watch(syncEngineProvider)) {
                                         inner = std::make_shared<SyncEngineUploads>(engine);
                                     } else {
                                         ProviderContainer* c = &ref.container();
                                         inner = std::make_shared<LocalSaleUploads>(
                                             database, [c] { return c->read(sessionProvider).state(); });
                                     }
                                     return std::static_pointer_cast<SaleUploads>(std::make_shared<ArmedUploads>(inner));
                                 })});
    CounterPad pad(container, folder);
    completion = std::make_shared<CounterCompletion>(container, pad);
    ApiConfig config = ApiConfig::defaults();
    config.v3BaseUrl = baseUrl;
    // Named, for the same reason as the arguments.
    const PosSettingsNotifier::Edit useDemoStore = [config, printerPort](PosSettings s) {
        s.apiConfig = config;
        s.lastSaleMode = SaleMode::normal;
        if (printerPort > 0) {
            s.printerTransport = PrinterTransport::tcp;
            s.printerHost = QStringLiteral("127.0.0.1");
            s.printerPort = printerPort;
            s.paperSize = PaperSize::k80;
            s.printAfterPayment = true;
        } else {
            s.printAfterPayment = false;
        }
        return s;
    };
    stage("container");
    co_await container.read(posSettingsProvider).update(useDemoStore);
    container.read(apiConfigProvider).setState(config);

    const Credentials cashier{QStringLiteral("demo"), QStringLiteral("thungan"), QStringLiteral("demo1234")};
    stage("settings");
    Session session = co_await signInWithPassword(container, cashier);
    stage("signed in");
    session.locationId = test::DemoStore::kMinimartId;
    session.locationName = QStringLiteral("Tạp hóa Minh Anh");
    container.read(sessionProvider).set(session);
    // As the application's first session of a run does: intents paid before
    // a kill and not yet claimed are claimed now.
    startPaidQrRecovery(container);
    if (catalogueSize(*database) == 0) co_await container.read(masterDataSyncProvider)->syncAll(true);
    if (count > 0 && catalogueSize(*database) == 0) throw std::runtime_error("no catalogue");

    stage("catalogue");
    const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    engine->start();
    stage("engine");
    // The counter is locked until the cashier types her PIN (also at
    // closing: a sale held when the terminal was killed is paid then).
    if (!co_await pad.take(Staff::cashier)) throw std::runtime_error("the cashier's PIN was refused");
    stage("ready");
    std::printf("ready\n");
    std::fflush(stdout);

    CounterScreenHost host;
    std::unique_ptr<NormalSaleState> screen = NormalSaleState::fromContainer(container, host, false);
    stage("screen made");
    screen->started();
    stage("screen started");
    screen->toggleAuto(true);
    const Counter counter = counterKeptIn(folder);
    stage("script");
    CurrentSale& cart = container.read(currentSaleProvider);

    // A sale held when the terminal was killed is resumed and paid first.
    // The list is read from the database now; the reload its binding
    // scheduled runs in the one turn of the event loop after, before any
    // sale is resumed.
    HeldSales& heldSales = container.read(heldSalesProvider);
    heldSales.reload();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    const std::vector<SaleDocument> leftHeld = heldSales.state();
    for (const SaleDocument& held : leftHeld) {
        const QString heldId = held.id;
        co_await screen->resumeHeld(heldId);
        if (cart.state().id != heldId || cart.state().details.empty()) continue;
        ScriptedSale cash;
        completion->payment = co_await paymentFor(container, cash, cart.state());
        co_await screen->pay();
        if (cart.state().id == heldId) screen->beginNewSale();
    }

    stage("held");
    for (int number = first; number < first + count; ++number) {
        if (number > 1 && (number - 1) % kShiftLength == 0 &&
            container.read(workSessionControllerProvider)->current()) {
            // The shift ends before this sale, whether or not the terminal
            // was killed late in it: its figures shown and closed; this sale
            // opens the next.
            CounterShiftHost shiftHost(container);
            if (co_await pad.take(Staff::manager)) co_await onFinishSessionPressed(shiftHost, container);
            co_await pad.take(Staff::cashier);
        }
        currentSale = number;
        const ScriptedSale sale = scriptedSale(counter, seed, number);
        if (sale.holdFirst) {
            // Held at the counter while the next customer is served, then resumed.
            co_await enterLines(*screen, sale.entries);
            const QString heldId = cart.state().id;
            co_await screen->hold();
            if (cart.state().id != heldId) {
                const ScriptedSale between = scriptedSale(counter, seed, number + 100000);
                co_await sell(container, pad, *screen, *completion, host, between);
                co_await screen->resumeHeld(heldId);
            }
            if (cart.state().id == heldId) {
                ScriptedSale rest = sale;
                rest.entries.clear();
                co_await sell(container, pad, *screen, *completion, host, rest);
            }
        } else {
            QElapsedTimer took;
            took.start();
            co_await sell(container, pad, *screen, *completion, host, sale);
            if (qEnvironmentVariableIsSet("SHOP_DAY_TIMING"))
                std::fprintf(stderr, "sale %d pay %d back %d customer %d: %lld ms\n", number, int(sale.pay),
                             int(sale.goodsBack), int(sale.customer.has_value()), took.elapsed());
        }
    }
    stage("sold");
    // Whatever is left, including rows of earlier runs waiting on back-off.
    // While the store refuses everything the rest stays queued, as on a
    // counter; the closing drain (a count of 0) keeps trying.
    for (int pass = 0; pass < 200; ++pass) {
        const SyncPushResult result = co_await engine->pushPending(true, true);
        if (result.idle) break;
        if (count > 0 && result.pushed == 0 && (result.failed > 0 || result.offline)) break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    stage("drained");
    // Claims still on their way finish before the terminal closes.
    PaidQrIntentJournal journal(database);
    for (int wait = 0; wait < 100; ++wait) {
        const std::vector<PaidQrIntentEntry> open = journal.entries();
        if (std::none_of(open.begin(), open.end(), [](const PaidQrIntentEntry& e) { return e.committedInvoiceId; }))
            break;
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
    }
    engine->stop();
    stage("done");
    std::printf("done\n");
    std::fflush(stdout);
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stage("application");
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr,
                     "usage: shop_day_terminal <profile folder> <base address> <seed> <first> <count> [<printer port>]\n");
        return 2;
    }
    arguments = {QString::fromLocal8Bit(argv[1]),
                 QString::fromLocal8Bit(argv[2]),
                 static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                 std::atoi(argv[4]),
                 std::atoi(argv[5]),
                 static_cast<quint16>(argc == 7 ? std::atoi(argv[6]) : 0)};
    if (const QStringList plan = qEnvironmentVariable("SHOP_DAY_SAVE_KILL").split(u' '); plan.size() == 2)
        saveKill = {plan[0].toInt(), plan[1].toInt()};
    // Before the database opens: its connection is the one watched.
    vyk::test::SaveWriteKill::install();
    return vyk::test::execTaskToExit(app, [] { return run(); });
}
