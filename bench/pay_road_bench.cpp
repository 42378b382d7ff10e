// The pay road at a busy store: 50 000 stored invoices, a 50-line sale paid.
// finalizeSale up to the next sale (verdict answered at once, no printer)
// against its floor, the store write and queue row alone, in the same run;
// an invoice's earlier returns among the stored documents.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include "application/pay/sale_commit.h"
#include "application/pay/receipt_preparation.h"
#include "application/pay/sale_finalization.h"
#include "core/app_fonts.h"
#include "domain/payment/customer_debt_block.h"
#include "hardware/printer/bitmap_receipt.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "bench_sale_catalogue.h"
#include "core/local_sale_uploads.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/repositories/stored_invoice_returns.h"
#include "domain/log.h"
#include "bench_app.h"

namespace pay_road_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

constexpr int kStoredInvoices = 50000;

/// QCoro's waits need an event loop, and receipts fonts: a GUI application
/// without a display.
void ensurePayRoadApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
}

/// The sale's log line would be timed with the terminal it is written to.
void quietPayRoadLog(log::Level, const QString&, const QString&, const QString&) {}

struct PayRoadStore {
    PayRoadStore() {
        SaleDocument settled;
        settled.accountId = QStringLiteral("A1");
        settled.locationId = QStringLiteral("L1");
        settled.dispStatus = QStringLiteral("1");
        constexpr int kPage = 5000;
        for (int start = 0; start < kStoredInvoices; start += kPage) {
            database->transaction([&] {
                for (int i = start; i < start + kPage; ++i) {
                    settled.id = QStringLiteral("S%1").arg(i);
                    settled.code = QStringLiteral("BL.251213.7.%1").arg(i, 6, 10, QLatin1Char('0'));
                    orders->save(settled);
                }
            });
        }
    }
    SaleDocument nextSale() {
        SaleDocument document = sale;
        document.id = QStringLiteral("P%1").arg(++counter);
        document.code = QStringLiteral("BL.261215.7.%1").arg(counter, 6, 10, QLatin1Char('0'));
        return document;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pay.sqlite")));
    std::shared_ptr<LocalOrderRepository> orders = std::make_shared<LocalOrderRepository>(*database, "A1");
    LocalSaleUploads uploads{database, [] {
                                 Session session;
                                 session.accountId = QStringLiteral("A1");
                                 session.username = QStringLiteral("quanly");
                                 session.locationId = QStringLiteral("L1");
                                 return std::optional<Session>(session);
                             }};
    PaidQrIntentJournal journal{database};
    SaleDocument sale = [] {
        SaleDocument document = cartOf(makeCalculator(), 50);
        document.accountId = QStringLiteral("A1");
        document.locationId = QStringLiteral("L1");
        return document;
    }();
    int counter = 0;
};

PayRoadStore& payRoadStore() {
    static PayRoadStore store;
    return store;
}

/// The floor: the invoice stored and queued in one transaction, nothing else.
void PayRoadStoreAndQueueAlone(benchmark::State& state) {
    PayRoadStore& store = payRoadStore();
    for (auto _ : state) {
        state.PauseTiming();
        SaleDocument document = store.nextSale();
        state.ResumeTiming();
        store.uploads.enqueueInvoice(document, [&] { store.orders->save(document); });
    }
}
BENCHMARK(PayRoadStoreAndQueueAlone)->Unit(benchmark::kMillisecond);

/// finalizeSale of the same sale through to the next sale and the verdict
/// (answered at once: adopted), with the journal mark in the transaction.
void PayRoadFinalizeSale(benchmark::State& state) {
    ensurePayRoadApplication();
    log::setSink(&quietPayRoadLog);
    PayRoadStore& store = payRoadStore();
    SaleFinalizeServices services;
    services.stampWorkSession = [](SaleDocument& document) {
        if (document.sessionId.isEmpty()) document.sessionId = QStringLiteral("0");
    };
    services.signedInDisplayName = [] { return QStringLiteral("Trần Thị Quản Lý"); };
    services.saveAndQueue = [&store](SaleDocument& document) {
        commitSaleDocument(store.uploads, *store.orders, &store.journal, document, SaleCommitKind::invoice);
    };
    services.awaitVerdict = [](QString id) -> QCoro::Task<ServerInvoiceOutcome> {
        ServerInvoiceOutcome outcome;
        outcome.adopted = InvoiceCodeAdopted{id, QStringLiteral("R1"), std::nullopt};
        co_return outcome;
    };
    services.language = [] { return AppLanguage::En; };
    int newSales = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SaleDocument document = store.nextSale();
        state.ResumeTiming();
        benchmark::DoNotOptimize(QCoro::waitFor(
            finalizeSale(services, document, [&newSales] { ++newSales; }, {}, ReceiptChoice::noPrint)));
    }
    log::setSink(nullptr);
    state.counters["newSales"] = newSales;
}
BENCHMARK(PayRoadFinalizeSale)->Unit(benchmark::kMillisecond);

/// The receipt of the paid 50-line sale for a named customer on debt.
ThermalReceiptRequest payRoadReceipt() {
    ThermalReceiptRequest request;
    request.document = cartOf(makeCalculator(), 50);
    request.document.code = QStringLiteral("BL.261215.7.000001");
    request.document.customerId = QStringLiteral("C6");
    request.document.customerName = QStringLiteral("Nguyễn Quốc Hà");
    request.document.loanAmount = Decimal(300000);
    request.storeName = QStringLiteral("Tạp hóa Minh Anh");
    request.printBarcode = true;
    return request;
}

/// The floor: the same receipt's bytes from a request already prepared.
void PayRoadReceiptBytesAlone(benchmark::State& state) {
    ensurePayRoadApplication();
    ThermalReceiptRequest request = payRoadReceipt();
    request.document.customerDebtBlock = CustomerDebtBlock::from(false, Decimal(300000), Decimal(1250000));
    request.storePhone = QStringLiteral("028 3822 1234");
    for (auto _ : state) benchmark::DoNotOptimize(QCoro::waitFor(buildThermalBitmapBytes(request)));
}
BENCHMARK(PayRoadReceiptBytesAlone)->Unit(benchmark::kMillisecond);

/// The same with its preparation: the debt lines from an answered balance
/// and the store phone from the cache.
void PayRoadPreparedReceipt(benchmark::State& state) {
    ensurePayRoadApplication();
    const ThermalReceiptRequest ready = payRoadReceipt();
    SystemParams params;
    params.printCustomerLoan = true;
    CustomerDebtSources debt;
    debt.params = [params] { return std::optional<SystemParams>(params); };
    debt.balance = [](QString) -> QCoro::Task<std::optional<CustomerBalance>> {
        co_return CustomerBalance{Decimal(0), Decimal(1250000)};
    };
    PrintPhoneCache phones;
    const PrintPhoneCache::Fetch fetch = [](QString) -> QCoro::Task<std::optional<QString>> {
        co_return QStringLiteral("028 3822 1234");
    };
    QCoro::waitFor(phones.resolve(QStringLiteral("A1"), QStringLiteral("L1"), fetch, std::nullopt));
    for (auto _ : state) {
        ThermalReceiptRequest request = ready;
        QCoro::waitFor(ensureCustomerDebtBlock(debt, request.document));
        if (auto phone = QCoro::waitFor(phones.resolve(QStringLiteral("A1"), QStringLiteral("L1"), fetch, std::nullopt))) {
            request.storePhone = *phone;
        }
        benchmark::DoNotOptimize(QCoro::waitFor(buildThermalBitmapBytes(request)));
    }
}
BENCHMARK(PayRoadPreparedReceipt)->Unit(benchmark::kMillisecond);

/// An invoice's earlier returns among the 50 000 stored documents: three
/// returns of it, found through the payload's reference (target 20 ms).
void PayRoadEarlierReturnsStored(benchmark::State& state) {
    PayRoadStore& store = payRoadStore();
    const QString invoice = QStringLiteral("BL.251213.7.004242");
    static const bool seeded = [&] {
        SaleDocument returned;
        returned.accountId = QStringLiteral("A1");
        returned.locationId = QStringLiteral("L1");
        returned.dispStatus = QStringLiteral("1");
        returned.amount = Decimal(-15000);
        returned.refTransactionCode = invoice;
        for (int i = 0; i < 3; ++i) {
            returned.id = QStringLiteral("R%1").arg(i);
            returned.code = QStringLiteral("TH.251214.7.%1").arg(i, 6, 10, QLatin1Char('0'));
            store.orders->save(returned);
        }
        return true;
    }();
    benchmark::DoNotOptimize(seeded);
    for (auto _ : state) {
        const std::vector<SaleDocument> returns = storedReturnsOf(*store.database, QStringLiteral("A1"), invoice);
        if (returns.size() != 3u) state.SkipWithError("the three returns were not found");
        benchmark::DoNotOptimize(returns);
    }
}
BENCHMARK(PayRoadEarlierReturnsStored)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace pay_road_bench
