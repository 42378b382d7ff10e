// A shop day on the demo store: the minimart's counter terminal, a process of
// its own with its own profile, sells a seeded script of sales (typed codes,
// scanned barcodes, customers; cash, transfer QR, mixed, debt and prepaid
// card; held sales resumed; shifts opened and closed) while the test kills it
// (SIGKILL) at random points and starts it again. The store refuses every
// upload for a stretch in the middle of the day, and stops listening for
// another. At closing the store's own records and the terminal's database
// must agree: every sale once, with its lines, amount and payments; every
// paid transfer intent claimed once, for its sale; each shift's figures the
// sum of its sales; no receipt printed twice; nothing left in the queue; the
// file sound. Goods come back against past invoices, linked to them and never
// more than was sold; a customer close to the store's debt limit is refused
// past it, and owes the store what the day's invoices say; a kill inside a
// sale's own save leaves the sale wholly there or wholly absent.
//
// SHOP_DAY_SALES and SHOP_DAY_SEED replay a longer day (scripts/shop-day).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <map>
#include <numeric>
#include <random>

#include "domain/json.h"
#include "support/bare_sqlite_column.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "shopday/receipt_code_reading.h"
#include "shopday/shop_day_seed.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "support/killed_child_run.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

QString jsonText(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

Decimal jsonAmount(const Json& value) {
    return Decimal::tryParse(value.is_null() ? QStringLiteral("0") : jsonText(value)).value_or(Decimal(-1));
}

Decimal amountOf(const QByteArray& text) {
    return Decimal::tryParse(QString::fromUtf8(text)).value_or(Decimal(-1));
}

/// One sale as the terminal reported it committed.
struct Committed {
    Decimal amount;
    int lines = 0;
    Decimal cash, bank, prepaid, loan;
    QString shift;
};

/// A shift's figures as its close dialog showed them.
struct ShiftFigures {
    qint64 invoices = 0;
    Decimal sales, cash, bank, prepaid, debt;
};

/// How the store stands during a block of sales.
enum class StoreState { up, refusing, unreachable };

/// When a block's terminal is killed: at a random moment, or the moment the
/// store has answered its n-th transfer claim or invoice upload (before the
/// terminal reads the answer), or its n-th receipt has come out, or at the
/// n-th write of one sale's own save (after its commit when it has fewer).
enum class KillPoint { none, moment, claim, upload, print, save };
struct Kill {
    KillPoint point = KillPoint::none;
    int afterMs = 0;  // moment
    int nth = 1;      // claim, upload, print, save
    int sale = 0;     // save: the block's sale, counted from 0
};
const char* killPointName(KillPoint point) {
    switch (point) {
        case KillPoint::none:
            return "none";
        case KillPoint::moment:
            return "at a random moment";
        case KillPoint::claim:
            return "mid-claim";
        case KillPoint::upload:
            return "mid-upload";
        case KillPoint::print:
            return "after a receipt";
        case KillPoint::save:
            return "inside a sale's save";
    }
    return "";
}

class ShopDay {
public:
    explicit ShopDay(std::uint32_t seed) : _random(seed), _seed(seed) {
        // Kept for a look afterwards when asked.
        if (qEnvironmentVariableIsSet("SHOP_DAY_KEEP_PROFILE")) {
            _profile.setAutoRemove(false);
            std::fprintf(stderr, "profile kept in %s\n", qPrintable(_profile.path()));
        }
    }

    /// Runs the terminal for sales [first, first + count), killed as `kill`
    /// says. When `away`, the store stops listening once the terminal has
    /// signed in, until the run ends. True when it ran to its end.
    bool runCounter(int first, int count, Kill kill = {}, bool away = false) {
        QProcess child;
        QByteArray output;
        QObject::connect(&child, &QProcess::readyReadStandardOutput, &child, [&] {
            output += child.readAllStandardOutput();
            if (away && service.isListening() && output.contains("ready\n")) service.stopListening();
        });
        // The kills at an event: the store's requests and the printer's jobs
        // are watched from the test's own event loop. A request the store
        // has worked out kills at the loop's next turn, once its answer is
        // on its way.
        int events = 0;
        if (kill.point == KillPoint::claim || kill.point == KillPoint::upload) {
            service.setRequestObserver([&](const RecordedRequest& request) {
                const bool claim = request.path.endsWith(QStringLiteral("/claim"));
                const bool upload = request.method == "POST" && request.path == QStringLiteral("/api/invoice");
                if ((kill.point == KillPoint::claim && claim) || (kill.point == KillPoint::upload && upload)) {
                    if (++events == kill.nth)
                        QMetaObject::invokeMethod(&child, [&child] { child.kill(); }, Qt::QueuedConnection);
                }
            });
        }
        if (kill.point == KillPoint::print) {
            printer.setJobHandler([&](const QByteArray&) {
                if (++events == kill.nth) child.kill();
            });
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (kill.point == KillPoint::save && count > 0)
            environment.insert(QStringLiteral("SHOP_DAY_SAVE_KILL"),
                               QStringLiteral("%1 %2").arg(first + kill.sale % count).arg(kill.nth));
        else
            environment.remove(QStringLiteral("SHOP_DAY_SAVE_KILL"));
        child.setProcessEnvironment(environment);
        QElapsedTimer ran;
        ran.start();
        runChildKilledAfter(child, QStringLiteral(VYK_SHOP_DAY_TERMINAL),
                             {_profile.path(), store.baseUrl(), QString::number(_seed), QString::number(first),
                              QString::number(count), QString::number(printer.port())},
                             kill.point == KillPoint::moment ? kill.afterMs : 0, 240000, 5000);
        service.setRequestObserver({});
        printer.setJobHandler({});
        if (kill.point == KillPoint::none && count > 0) _runMs.push_back(ran.elapsed());
        output += child.readAllStandardOutput();
        if (!service.isListening()) {
            EXPECT_TRUE(service.listenAgain()) << "the store could not take its port back";
        }
        bool done = false;
        for (const QByteArray& line : output.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 9 && words[0] == "committed")
                committed.insert(QString::fromUtf8(words[1]),
                                 {amountOf(words[2]), words[3].toInt(), amountOf(words[4]), amountOf(words[5]),
                                  amountOf(words[6]), amountOf(words[7]), QString::fromUtf8(words[8])});
            if (words.size() == 8 && words[0] == "shift")
                shifts.insert(QString::fromUtf8(words[1]), {words[2].toLongLong(), amountOf(words[3]),
                                                            amountOf(words[4]), amountOf(words[5]),
                                                            amountOf(words[6]), amountOf(words[7])});
            if (words.size() == 4 && words[0] == "debt-refused")
                debtRefused.insert(QString::fromUtf8(words[1]), QString::fromUtf8(words[2]));
            if (words.size() == 2 && words[0] == "return-refused") ++returnsRefused;
            if (words.size() == 2 && words[0] == "return-capped") ++returnsCapped;
            if (words.size() == 2 && words[0] == "saving") killedInSave << QString::fromUtf8(words[1]);
            if (words.size() == 2 && words[0] == "rule-gate") ++(words[1] == "passed" ? rulesPassed : rulesRefused);
            if (line == "done") done = true;
        }
        const QByteArray errors = child.readAllStandardError();
        if (!errors.isEmpty() && kill.point == KillPoint::none) std::fprintf(stderr, "%s", errors.constData());
        service.closeConnections();
        // The block's receipts are read while the next block sells.
        if (codeReaderAvailable()) receiptCodes.readNew(printer.jobs(), printer.closedCleanly());
        return done;
    }

    /// How to kill a block's terminal: at a moment anywhere in a block's
    /// usual run, or at one of its first few claims, uploads or receipts.
    Kill someKill() {
        switch (randomBetween(0, 4)) {
            case 0: {
                qint64 usual = 1500;
                if (!_runMs.empty())
                    usual = std::accumulate(_runMs.begin(), _runMs.end(), qint64(0)) / qint64(_runMs.size());
                return {KillPoint::moment, randomBetween(50, static_cast<int>(std::max<qint64>(usual, 200))), 1};
            }
            case 1:
                return {KillPoint::claim, 0, randomBetween(1, 2)};
            case 2:
                return {KillPoint::upload, 0, randomBetween(1, 5)};
            case 3:
                return {KillPoint::print, 0, randomBetween(1, 8)};
            default:
                return {KillPoint::save, 0, randomBetween(1, 5), randomBetween(0, 9)};
        }
    }

    QString databasePath() const { return _profile.filePath(QStringLiteral("pos.sqlite")); }
    int pendingUploads() const {
        const QStringList count =
            bareSqliteColumn(databasePath(), "SELECT count(*) FROM sync_queue WHERE sync_status <> 'SUCCESS'");
        return count.isEmpty() ? 0 : count.front().toInt();
    }
    int randomBetween(int low, int high) { return low + static_cast<int>(_random() % static_cast<unsigned>(high - low + 1)); }
    bool oneIn(int n) { return _random() % static_cast<unsigned>(n) == 0; }

    FakeWebService service;
    DemoStore store{service, shopDaySeed()};
    TcpCaptureServer printer;
    ReceiptCodeReading receiptCodes;
    QHash<QString, Committed> committed;
    QHash<QString, ShiftFigures> shifts;  // the last figures shown for each shift
    QHash<QString, QString> debtRefused;  // sale id → customer, refused by the debt limit
    int returnsRefused = 0;               // invoices refused as fully returned
    int returnsCapped = 0;                // returns that asked more than was left
    QStringList killedInSave;             // sales whose save a kill cut
    int rulesPassed = 0, rulesRefused = 0;  // the invoice-rule gate's dialog

private:
    std::vector<qint64> _runMs;  // how long the blocks that ran to their end took
    QTemporaryDir _profile;
    std::mt19937 _random;
    std::uint32_t _seed;
};

TEST(ShopDayTest, EverySaleOfTheDayReachesTheStoreOnceThroughKillsAndAnOutage) {
    const int sales = envNumber("SHOP_DAY_SALES", 150);
    const auto seed = static_cast<std::uint32_t>(envNumber("SHOP_DAY_SEED", 1));
    constexpr int kBlock = 10;
    ShopDay day(seed);
    ASSERT_TRUE(day.printer.isListening());
    // A customer pays a transfer QR a moment after it shows: three of the
    // terminal's polls.
    day.store.setAutoPayDelayMs(150);

    // The day in blocks of sales: the store refuses uploads for the middle
    // third, then stops listening for a sixth; some blocks end with the
    // terminal killed at a random moment.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, int>> queueDepth;  // ms since opening, pending uploads
    qint64 outageEndedAt = -1;
    int kills = 0;
    std::map<std::string, int> killsAt;
    const int blocks = (sales + kBlock - 1) / kBlock;
    const auto stateOf = [blocks](int block) {
        if (blocks < 3) return StoreState::up;
        if (block >= blocks / 3 && block < blocks - blocks / 3) return StoreState::refusing;
        const int away = std::max(1, blocks / 6);
        if (block >= blocks - blocks / 3 && block < blocks - blocks / 3 + away) return StoreState::unreachable;
        return StoreState::up;
    };
    QSet<QString> excused;  // intents opened in a block cut short by a kill or the store going away
    for (int block = 0; block < blocks; ++block) {
        const StoreState state = stateOf(block);
        const QList<QString> intentsBefore = day.store.intents().keys();
        day.store.setRefuseInvoices(state == StoreState::refusing);
        if (state == StoreState::up && outageEndedAt < 0 && block > blocks / 3) outageEndedAt = clock.elapsed();
        const Kill planned = block > 0 && day.oneIn(2) ? day.someKill() : Kill{};
        const bool kill = planned.point != KillPoint::none;
        const int first = 1 + block * kBlock;
        const int count = std::min(kBlock, sales - block * kBlock);
        const bool finished = day.runCounter(first, count, planned, state == StoreState::unreachable);
        if (kill && !finished) {
            ++kills;
            ++killsAt[killPointName(planned.point)];
        }
        if ((kill && !finished) || state == StoreState::unreachable) {
            for (const QString& intent : day.store.intents().keys())
                if (!intentsBefore.contains(intent)) excused.insert(intent);
        }
        if (!kill) {
            EXPECT_TRUE(finished) << "block " << block << " did not finish";
        }
        queueDepth.emplace_back(clock.elapsed(), day.pendingUploads());
        ASSERT_EQ(bareSqliteColumn(day.databasePath(), "PRAGMA integrity_check").value(0), QStringLiteral("ok"))
            << "after block " << block;
    }
    day.store.setRefuseInvoices(false);
    if (outageEndedAt < 0) outageEndedAt = clock.elapsed();
    ASSERT_TRUE(day.runCounter(0, 0)) << "the closing drain did not finish";
    const qint64 closedAt = clock.elapsed();

    // The store's own records against the terminal's.
    QHash<QString, int> onStore;
    QHash<QString, Json> invoiceOf;
    for (const Json& invoice : day.store.invoices()) {
        // The terminal's own id travels as the invoice's origin.
        const QString key = jsonText(json::member(invoice, "origin_invoice_code"));
        ++onStore[key];
        invoiceOf.insert(key, invoice);
    }
    const QStringList local =
        bareSqliteColumn(day.databasePath(), "SELECT order_id FROM orders WHERE disp_status = '1'");
    EXPECT_GE(day.committed.size(), sales / 2) << "the terminal made too few sales";
    int byTransfer = 0, byCard = 0, onDebt = 0, goodsBack = 0, weighedLines = 0;
    for (auto it = day.committed.cbegin(); it != day.committed.cend(); ++it) {
        const std::string id = it.key().toStdString();
        EXPECT_TRUE(local.contains(it.key())) << "committed but not stored: " << id;
        ASSERT_EQ(onStore.value(it.key()), 1) << id << " on the store " << onStore.value(it.key()) << " times";
        const Json& invoice = invoiceOf[it.key()];
        const Json& details = json::member(invoice, "details");
        EXPECT_EQ(details.is_array() ? static_cast<int>(details.size()) : -1, it->lines) << id;
        EXPECT_EQ(jsonAmount(json::member(invoice, "amount")), it->amount) << id;
        EXPECT_EQ(jsonAmount(json::member(invoice, "cash_amount")), it->cash) << id;
        EXPECT_EQ(jsonAmount(json::member(invoice, "payment_by_bank")), it->bank) << id;
        EXPECT_EQ(jsonAmount(json::member(invoice, "payment_by_prepaid")), it->prepaid) << id;
        EXPECT_EQ(jsonAmount(json::member(invoice, "loan_amount")), it->loan) << id;
        EXPECT_EQ(it->cash + it->bank + it->prepaid + it->loan, it->amount) << id << ": payments do not add up";
        if (it->bank > Decimal()) ++byTransfer;
        if (it->prepaid > Decimal()) ++byCard;
        if (it->loan > Decimal()) ++onDebt;
        if (it->amount < Decimal()) ++goodsBack;
        if (details.is_array()) {
            for (const Json& detail : details)
                if (jsonText(json::member(detail, "product_code")) == kShopDayScaleItemCode) ++weighedLines;
        }
    }
    if (sales >= 100) {
        EXPECT_GT(weighedLines, 0) << "no sale weighed by a scale label reached the store";
    }
    for (const QString& id : local) EXPECT_EQ(onStore.value(id), 1) << "stored locally: " << id.toStdString();
    EXPECT_EQ(static_cast<qsizetype>(day.store.invoices().size()), local.size()) << "the store holds a stray sale";
    for (const Json& invoice : day.store.invoices()) {
        const QString key = jsonText(json::member(invoice, "origin_invoice_code"));
        if (!local.contains(key))
            ADD_FAILURE() << "stray " << key.toStdString() << " "
                          << jsonText(json::member(invoice, "invoice_code")).toStdString() << ", status "
                          << jsonText(json::member(invoice, "disp_status")).toStdString() << ", here "
                          << bareSqliteColumn(day.databasePath(),
                                              ("SELECT disp_status FROM orders WHERE order_id = '" +
                                               key.toStdString() + "'")
                                                  .c_str())
                                 .join(u' ')
                                 .toStdString();
    }
    EXPECT_EQ(day.pendingUploads(), 0);

    // Every paid transfer claimed once, for a sale of the day paid by
    // transfer. A transfer paid when the terminal was killed before the sale
    // was saved, or paid while the terminal could not reach the store, has no
    // sale to be claimed for: the store follows those up.
    int paidIntents = 0, unclaimed = 0, claimedAgain = 0;
    for (auto it = day.store.intents().cbegin(); it != day.store.intents().cend(); ++it) {
        if (jsonText(json::member(*it, "status")) != u"PAID") continue;
        ++paidIntents;
        const QStringList claims = day.store.intentClaims().value(it.key());
        if (claims.isEmpty()) {
            ++unclaimed;
            EXPECT_TRUE(excused.contains(it.key())) << "paid intent " << it.key().toStdString() << " never claimed";
            continue;
        }
        // A claim whose answer a kill or the end of a run cut off is made
        // again at the next start, always for the same sale.
        if (claims.size() > 1) ++claimedAgain;
        EXPECT_EQ(QSet<QString>(claims.begin(), claims.end()).size(), 1)
            << "intent " << it.key().toStdString() << " claimed for " << claims.join(u' ').toStdString();
        const QString sale = claims.front();
        EXPECT_TRUE(local.contains(sale)) << "intent claimed for an unknown sale " << sale.toStdString();
        EXPECT_GT(jsonAmount(json::member(invoiceOf.value(sale), "payment_by_bank")), Decimal())
            << "intent claimed for a sale not paid by transfer " << sale.toStdString();
    }
    EXPECT_GE(paidIntents, byTransfer) << "a sale paid by transfer without a paid intent";

    // Each closed shift's figures are the sums of its sales on the store.
    for (auto it = day.shifts.cbegin(); it != day.shifts.cend(); ++it) {
        const std::string sql = "SELECT order_id FROM orders WHERE disp_status = '1' AND "
                                "json_extract(payload, '$.sessionId') = '" +
                                it.key().toStdString() + "'";
        ShiftFigures sums;
        for (const QString& id : bareSqliteColumn(day.databasePath(), sql.c_str())) {
            const Json& invoice = invoiceOf[id];
            ++sums.invoices;
            sums.sales += jsonAmount(json::member(invoice, "amount"));
            sums.cash += jsonAmount(json::member(invoice, "cash_amount"));
            sums.bank += jsonAmount(json::member(invoice, "payment_by_bank"));
            sums.prepaid += jsonAmount(json::member(invoice, "payment_by_prepaid"));
            sums.debt += jsonAmount(json::member(invoice, "loan_amount"));
        }
        const std::string shift = "shift " + it.key().toStdString();
        EXPECT_EQ(it->invoices, sums.invoices) << shift;
        EXPECT_EQ(it->sales, sums.sales) << shift;
        EXPECT_EQ(it->cash, sums.cash) << shift;
        EXPECT_EQ(it->bank, sums.bank) << shift;
        EXPECT_EQ(it->prepaid, sums.prepaid) << shift;
        EXPECT_EQ(it->debt, sums.debt) << shift;
    }
    EXPECT_GE(day.shifts.size(), sales / 40 / 2) << "too few shifts were closed";

    // Goods back against an invoice: each return names an invoice the store
    // holds, and no line's goods come back beyond what that invoice sold.
    QHash<QString, const Json*> invoiceByCode;
    for (const Json& invoice : day.store.invoices())
        invoiceByCode.insert(jsonText(json::member(invoice, "invoice_code")).trimmed().toUpper(), &invoice);
    const auto lineKey = [](const Json& detail) {
        return jsonText(json::member(detail, "product_id")) + u'|' + jsonText(json::member(detail, "product_unit_id"));
    };
    int returnsOfInvoices = 0;
    QHash<QString, int> returnsOf;
    QHash<QString, QHash<QString, Decimal>> returnedOf;  // invoice code → line key → quantity back
    for (const Json& invoice : day.store.invoices()) {
        const Json& ref = json::member(invoice, "ref_transaction_code");
        const QString code = ref.is_string() ? jsonText(ref).trimmed().toUpper() : QString();
        if (code.isEmpty() || code == u"BL") continue;
        ++returnsOfInvoices;
        ++returnsOf[code];
        const std::string id = jsonText(json::member(invoice, "origin_invoice_code")).toStdString();
        EXPECT_TRUE(invoiceByCode.contains(code)) << "return " << id << " of an invoice the store lacks: " << code.toStdString();
        EXPECT_LT(jsonAmount(json::member(invoice, "amount")), Decimal()) << "return " << id;
        for (const Json& detail : json::member(invoice, "details"))
            returnedOf[code][lineKey(detail)] -= jsonAmount(json::member(detail, "quantity"));
    }
    for (auto it = returnedOf.cbegin(); it != returnedOf.cend(); ++it) {
        const Json* source = invoiceByCode.value(it.key());
        if (!source) continue;
        QHash<QString, Decimal> sold;
        for (const Json& detail : json::member(*source, "details"))
            sold[lineKey(detail)] += jsonAmount(json::member(detail, "quantity"));
        for (auto line = it->cbegin(); line != it->cend(); ++line) {
            EXPECT_LE(*line, sold.value(line.key()))
                << it.key().toStdString() << ": more of " << line.key().toStdString() << " back than was sold";
        }
    }
    const int returnedAgain =
        static_cast<int>(std::count_if(returnsOf.cbegin(), returnsOf.cend(), [](int n) { return n > 1; }));
    if (sales >= 100) {
        EXPECT_GT(returnsOfInvoices, 0) << "no goods came back against an invoice";
    }

    // The debt limit: a sale refused on debt is on the store without a loan
    // (paid in cash after), and each customer owes the store the seed's debt
    // and the loans of the day's invoices.
    for (auto it = day.debtRefused.cbegin(); it != day.debtRefused.cend(); ++it) {
        if (!invoiceOf.contains(it.key())) continue;
        EXPECT_EQ(jsonAmount(json::member(invoiceOf[it.key()], "loan_amount")), Decimal())
            << "refused on debt, yet on the store with a loan: " << it.key().toStdString();
    }
    QHash<QString, Decimal> owed;
    const Json seeded = shopDaySeed();
    for (const Json& balance : json::member(seeded, "balances"))
        owed[jsonText(json::member(balance, "customer_id"))] = jsonAmount(json::member(balance, "loan_amount"));
    QSet<QString> debtors;
    for (const Json& invoice : day.store.invoices()) {
        const QString customer = jsonText(json::member(invoice, "customer_id"));
        const Decimal loan = jsonAmount(json::member(invoice, "loan_amount"));
        if (customer.isEmpty() || loan.isZero()) continue;
        owed[customer] += loan;
        debtors.insert(customer);
    }
    for (const QString& customer : debtors) {
        EXPECT_EQ(amountOf(day.store.customerDebt(customer).toUtf8()), owed.value(customer))
            << "debt of " << customer.toStdString();
    }
    if (sales >= 100) {
        EXPECT_GT(day.debtRefused.size(), 0) << "the debt limit never refused";
    }

    // The store's invoice rules: a sale with a delivery is a named
    // customer's and carries its waybill code; one with a gift wrap carries
    // the customer's birthday and the wrap's check, under the rules' version.
    const QString walkIn = QStringLiteral("2024120500070000001");
    const QString waybillField = QStringLiteral("2024120500130000001");
    const QString birthdayField = QStringLiteral("2024120500130000002");
    const QString wrapCheck = QStringLiteral("2024120500140000004");
    int delivered = 0, wrapped = 0;
    // Field values travel as a list of {field id, value}.
    const auto filled = [](const Json& values, const QString& field) {
        if (!values.is_array()) return false;
        for (const Json& entry : values) {
            const Json& value = json::member(entry, "value");
            if (jsonText(json::member(entry, "field_id")) == field && value.is_string() &&
                !jsonText(value).trimmed().isEmpty())
                return true;
        }
        return false;
    };
    for (const Json& invoice : day.store.invoices()) {
        if (jsonAmount(json::member(invoice, "amount")) < Decimal()) continue;
        const std::string id = jsonText(json::member(invoice, "origin_invoice_code")).toStdString();
        bool delivery = false, gift = false;
        for (const Json& detail : json::member(invoice, "details")) {
            const QString code = jsonText(json::member(detail, "product_code"));
            if (code == u"DV001") {
                delivery = true;
                EXPECT_TRUE(filled(json::member(detail, "custom_fields"), waybillField))
                    << id << ": a delivery without its waybill code";
            }
            if (code == u"DV002") gift = true;
        }
        if (!delivery && !gift) continue;
        delivered += delivery;
        wrapped += gift;
        const QString customer = jsonText(json::member(invoice, "customer_id"));
        EXPECT_EQ(jsonText(json::member(invoice, "rule_bundle_version")), QStringLiteral("demo-2")) << id;
        if (delivery) {
            EXPECT_TRUE(!customer.isEmpty() && customer != walkIn && customer != u"null") << id << ": delivery to a walk-in";
        }
        if (gift) {
            // Typed on this invoice, or kept for the customer from an earlier one.
            const std::string kept = "SELECT count(*) FROM customer_field_values WHERE customer_id = '" +
                                     customer.toStdString() + "' AND field_id = '" + birthdayField.toStdString() +
                                     "' AND value <> ''";
            EXPECT_TRUE(filled(json::member(invoice, "customer_fields"), birthdayField) ||
                        bareSqliteColumn(day.databasePath(), kept.c_str()).value(0).toInt() > 0)
                << id << ": a gift wrap for a customer without a birthday";
            bool checked = false;
            for (const Json& confirmation : json::member(invoice, "rule_confirmations"))
                checked = checked || jsonText(json::member(confirmation, "rule_id")) == wrapCheck;
            EXPECT_TRUE(checked) << id << ": a gift wrap without its check";
        }
    }
    EXPECT_EQ(day.rulesRefused, 0) << "the rule gate refused a sale the cashier completed";
    if (sales >= 100) {
        EXPECT_GT(delivered + wrapped, 0) << "no sale met the store's invoice rules";
    }

    // A kill inside a sale's save: the sale wholly there (stored, uploaded
    // once) or wholly absent (no row, nothing queued, never on the store).
    int savesAbsent = 0, savesThere = 0;
    for (const QString& id : day.killedInSave) {
        const std::string where = "'" + id.toStdString() + "'";
        const int rows =
            bareSqliteColumn(day.databasePath(), ("SELECT count(*) FROM orders WHERE order_id = " + where).c_str())
                .value(0)
                .toInt();
        const int queued =
            bareSqliteColumn(day.databasePath(), ("SELECT count(*) FROM sync_queue WHERE entity_id = " + where).c_str())
                .value(0)
                .toInt();
        const bool there = local.contains(id);
        EXPECT_EQ(onStore.value(id), there ? 1 : 0) << "killed in its save: " << id.toStdString();
        if (!there) {
            EXPECT_EQ(rows, 0) << "half a sale stored: " << id.toStdString();
            EXPECT_EQ(queued, 0) << "an upload queued for a sale not stored: " << id.toStdString();
            EXPECT_FALSE(day.committed.contains(id)) << "reported committed, then lost: " << id.toStdString();
        }
        ++(there ? savesThere : savesAbsent);
    }

    // No receipt printed twice: each finished job's invoice barcode read back.
    int receipts = 0, unread = 0;
    QHash<QString, int> receiptsOf;
    if (codeReaderAvailable()) {
        const std::vector<QStringList> codes = day.receiptCodes.codes(day.printer.jobs(), day.printer.closedCleanly());
        for (qsizetype i = 0; i < day.printer.jobs().size(); ++i) {
            if (!day.printer.closedCleanly().value(i)) continue;  // cut off by a kill
            ++receipts;
            QString code;
            for (const QString& symbol : codes.at(static_cast<std::size_t>(i))) {
                if (symbol.startsWith(QStringLiteral("CODE-128:"))) code = symbol.mid(9);
            }
            if (code.isEmpty()) {
                if (qEnvironmentVariableIsSet("SHOP_DAY_KEEP_UNREAD"))
                    saveReceiptPng(onPaper(decodeEscPos(day.printer.jobs()[i]).raster),
                                   QStringLiteral("shop_day_unread_%1").arg(i));
                ++unread;
                continue;
            }
            EXPECT_EQ(++receiptsOf[code], 1) << "receipt of " << code.toStdString() << " printed again";
        }
        // A sale paid from a prepaid card prints the card's slip too, without a code.
        EXPECT_LE(unread, byCard) << "receipts without a readable invoice code";
        EXPECT_GE(receipts, day.committed.size() / 2) << "too few receipts printed";
    }

    // The figures of the day.
    const double minutes = static_cast<double>(closedAt) / 60000.0;
    qint64 drainedAt = closedAt;
    for (const auto& [at, depth] : queueDepth) {
        if (at >= outageEndedAt && depth == 0) {
            drainedAt = at;
            break;
        }
    }
    std::printf("shop day: seed %u, %d sales asked, %lld committed, %lld on the store, %d kills\n", seed, sales,
                static_cast<long long>(day.committed.size()), static_cast<long long>(day.store.invoices().size()),
                kills);
    std::printf("kills:");
    for (const auto& [at, n] : killsAt) std::printf(" %d %s;", n, at.c_str());
    std::printf("\n");
    std::printf("sales: %d lines weighed by a scale label, %d by transfer, %d by prepaid card, %d on debt, %d goods "
                "back; %d intents paid (%d left "
                "unclaimed by kills or the store away, %d claimed again after a restart); %lld shifts closed; "
                "%d receipts\n",
                weighedLines, byTransfer, byCard, onDebt, goodsBack, paidIntents, unclaimed, claimedAgain,
                static_cast<long long>(day.shifts.size()), receipts);
    std::printf("returns: %d against invoices (%lld invoices, %d returned again), %d refused as fully returned, "
                "%d asked more than was left; debt: %lld refused over the limit, the debtor owes %s; "
                "saves killed: %lld (%d absent after, %d there); rules: %d deliveries, %d gift wraps, the gate's "
                "dialog passed %d times\n",
                returnsOfInvoices, static_cast<long long>(returnsOf.size()), returnedAgain, day.returnsRefused,
                day.returnsCapped, static_cast<long long>(day.debtRefused.size()),
                qPrintable(day.store.customerDebt(kShopDayDebtorId)), static_cast<long long>(day.killedInSave.size()),
                savesAbsent, savesThere, delivered, wrapped, day.rulesPassed);
    std::printf("counter: %.1f sales per minute over %.1f min; drained %.1f s after the store came back\n",
                minutes > 0 ? static_cast<double>(day.committed.size()) / minutes : 0.0, minutes,
                static_cast<double>(drainedAt - outageEndedAt) / 1000.0);
    std::printf("queue depth (s: pending):");
    for (const auto& [at, depth] : queueDepth) std::printf(" %.1f:%d", static_cast<double>(at) / 1000.0, depth);
    std::printf("\n");
}

}  // namespace
}  // namespace vyk::test
