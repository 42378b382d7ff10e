// The crash test's child: makes sales, queues them and drains them against
// the fake service given, printing "committed <id>" after each sale's
// transaction; killed at random points by the parent. With a count of 0 it
// only drains what is queued and prints "done".
//
//   sync_crash_child <database file> <service base address> <first number> <count>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <cstdio>
#include <memory>

#include "data/local/pos_database.h"
#include "support/child_task_main.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "domain/sale/sale_document.h"
#include "sync/http_upload_stack.h"
#include "sync/memory_gateways.h"

using namespace vyk;

namespace {

const PosIdentity kIdentity{QStringLiteral("A1"), QStringLiteral("100"), QStringLiteral("L"), QStringLiteral("T1")};

SaleDocument sale(int number) {
    SaleDocument d;
    d.id = QStringLiteral("C%1").arg(number, 7, 10, QLatin1Char('0'));
    d.code = QStringLiteral("BL.250131.7.%1").arg(number, 7, 10, QLatin1Char('0'));
    d.accountId = kIdentity.accountId;
    d.accountNo = kIdentity.accountNo;
    d.locationId = kIdentity.locationId;
    d.amount = d.totalAmount = d.payAmount = Decimal(10000 + number);
    d.paymentStatus = d.dispStatus = QStringLiteral("1");
    return d;
}

QCoro::Task<int> run(QString path, QString baseUrl, int first, int count) {
    auto database = std::make_shared<db::PosDatabase>(path);
    test::HttpUploadStack stack(baseUrl, std::chrono::seconds(2));
    SyncEngine::Dependencies deps;
    deps.database = database;
    deps.orders = std::make_shared<test::MemoryOrderGateway>();
    deps.invoices = stack.invoices;
    deps.util = stack.ping;
    deps.sessions = std::make_shared<test::MemorySessionGateway>();
    deps.identityOf = [] { return kIdentity; };
    deps.userNameOf = [] { return QStringLiteral("lan"); };
    deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    deps.spread = [] { return 0.0; };
    auto engine = SyncEngine::create(std::move(deps));
    engine->start();
    LocalOrderRepository repository(*database, kIdentity.accountId);
    for (int i = first; i < first + count; ++i) {
        SaleDocument document = sale(i);
        engine->enqueueInvoice(document, [&] { repository.save(document); });
        std::printf("committed %s\n", qPrintable(document.id));
        std::fflush(stdout);
        co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    // Whatever is left, including rows of earlier runs waiting on back-off.
    for (int pass = 0; pass < 50; ++pass) {
        const SyncPushResult result = co_await engine->pushPending(true, true);
        if (result.idle) break;
        if (result.busy) co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    }
    engine->stop();
    std::printf("done\n");
    std::fflush(stdout);
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: sync_crash_child <database> <base address> <first> <count>\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString baseUrl = QString::fromLocal8Bit(argv[2]);
    const int first = std::atoi(argv[3]);
    const int count = std::atoi(argv[4]);
    return vyk::test::execTaskToExit(app, [=] { return run(path, baseUrl, first, count); });
}
