/*
 * Exercises the way from an order to paper in the kitchen: finding the quantities not yet printed,
 * grouping them into tickets by product route, sending them over TCP and marking the lines as
 * printed. Local capture servers play the printers, so the tests can inspect the received bytes
 * and make a printer refuse or stall. A line stays pending until the printers meant to have it
 * have printed it, and a retry must not repeat a dish on a printer that already has it. Timeouts,
 * the print listener, the locale and the number format are process-wide, so the fixture sets or
 * restores them around the tests.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "core/kitchen_printer_config.h"
#include "core/money_format.h"
#include "domain/catalog/product_printer.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/kitchen_print_service.h"
#include "hardware/printer/kitchen_ticket_widget.h"
#include "l10n/app_localizations.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "wait_for_task.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using vyk::test::dec;

// The difference between quantity and printed is what the kitchen still has to hear about: "3"
// against "1" is a pending +2, "0" against "2" a pending -2. Names go through UTF-8 because they
// carry Vietnamese letters.
SaleLine dish(const char* id, const char* product, const char* name, const char* quantity, const char* printed) {
    return SaleLine{.id = QString::fromLatin1(id),
                    .productId = QString::fromLatin1(product),
                    .productName = QString::fromUtf8(name),
                    .quantity = dec(quantity),
                    .printedQuantity = dec(printed)};
}

// The sample covers the kinds of change: L1 has 2 more to cook, L2 is up to date, L3 was reduced
// to zero after 2 were printed, and L4 was cancelled after 1 was printed. Many expectations below
// therefore read L1=2, L3=-2, L4=-1. L4 shares product P1 with L1, so the two follow the same
// route.
SaleDocument order() {
    SaleDocument doc{.id = QStringLiteral("ORD-1"), .code = QStringLiteral("DH000042")};
    doc.areaName = QStringLiteral("Tầng 1");
    doc.tableName = QStringLiteral("Bàn 5");
    doc.numOfGuest = 4;
    doc.details = {dish("L1", "P1", "Phở bò tái", "3", "1"), dish("L2", "P2", "Trà đá", "2", "2"),
                   dish("L3", "P3", "Cơm tấm sườn bì chả trứng ốp la", "0", "2")};
    doc.details[0].unitName = QStringLiteral("tô");
    doc.details[0].description = QStringLiteral("ít hành");
    doc.kitchenCancelled = {dish("L4", "P1", "Bún chả", "1", "1")};
    return doc;
}

// One row links one printer to one product, so a printer with several products needs several rows
// with the same printer id. A status of "0" makes the row inactive.
ProductPrinter route(const char* printer, const char* product, const QString& ip, const char* paper = "K80",
                     const char* status = "1") {
    return ProductPrinter{.printerId = QString::fromLatin1(printer),
                          .printerName = QStringLiteral("Bếp ") + QString::fromLatin1(printer),
                          .ipAddress = ip,
                          .paperSize = QString::fromLatin1(paper),
                          .productId = QString::fromLatin1(product),
                          .dispStatus = QString::fromLatin1(status)};
}

/// A printer at one of our own loopback addresses on the routed port.
QString printerAddress(int n) {
    // Routed printers share one default port, so simulated printers are told apart by address. The
    // tests use different numbers to keep out of each other's way.
    return QStringLiteral("127.0.30.%1").arg(n);
}

// Messages are expected in English while numbers keep the Vietnamese format, which is why the two
// are set separately.
class KitchenPrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        applyAppLocale(QLocale(QStringLiteral("en")));
        applyNumberFormat(QStringLiteral("vi"));
    }
    void TearDown() override {
        // Runs even when an ASSERT has left a test early, so short timeouts or a listener holding
        // references to that test's locals do not reach the next one.
        KitchenPrintService::setRoutedTimeouts({});
        KitchenPrintService::setPrintedListener({});
        applyAppLocale(QLocale(QStringLiteral("vi")));
    }

    // Listening can fail if the machine does not offer this loopback address or the port is taken,
    // so callers check isListening() before they send. The printer goes away with the returned
    // pointer.
    static std::unique_ptr<test::TcpCaptureServer> printerAt(
        int n, test::TcpCaptureServer::Mode mode = test::TcpCaptureServer::Mode::capture) {
        auto server = std::make_unique<test::TcpCaptureServer>(QHostAddress(printerAddress(n)),
                                                               quint16(KitchenPrintService::kRoutedPort), mode);
        return server;
    }

    // Joins line id and signed quantity, keeping the order of the changes, so comparisons with the
    // result also check the order.
    static QStringList deltas(const std::vector<KitchenChange>& changes) {
        QStringList out;
        for (const KitchenChange& change : changes) out << change.line.id + u'=' + change.delta.toString();
        return out;
    }
};

TEST_F(KitchenPrintServiceTest, PendingChangesAndTotal) {
    const SaleDocument doc = order();
    // L2 is absent because nothing changed. The cancelled L4 counts with minus its printed
    // quantity, although its own quantity is still 1.
    EXPECT_EQ(deltas(KitchenPrintService::pendingChanges(doc)), (QStringList{"L1=2", "L3=-2", "L4=-1"}));
    // 2 - 2 - 1 = -1: additions and cancellations offset each other in the total.
    EXPECT_EQ(KitchenPrintService::pendingTotal(&doc), dec("-1"));
    EXPECT_EQ(KitchenPrintService::pendingTotal(nullptr), std::nullopt);

    SaleDocument balanced;
    balanced.details = {dish("A", "P1", "x", "3", "1"), dish("B", "P2", "y", "0", "2")};
    // +2 and -2 add up to zero, yet there are changes to print. Zero must stay distinct from
    // nullopt, which means that nothing is pending.
    EXPECT_EQ(KitchenPrintService::pendingTotal(&balanced), dec("0"));
    SaleDocument sent;
    sent.details = {dish("A", "P1", "x", "3", "3")};
    sent.kitchenCancelled = {dish("C", "P1", "z", "1", "0")};
    // A cancelled line that was never printed leaves the kitchen nothing to take back, so it does
    // not count as a change.
    EXPECT_EQ(KitchenPrintService::pendingTotal(&sent), std::nullopt);
}

TEST_F(KitchenPrintServiceTest, BuildTicketsAndUnroutedChanges) {
    struct Case {
        const char* name;
        std::vector<ProductPrinter> rows;
        QStringList tickets;  // name|ip|width|changes
    };
    const QString ip = QStringLiteral("10.0.0.5");
    // Paper K58 gives 32 columns; K80 and an empty size give 48. Tickets come in the order in
    // which their printers first appear. Printer B has rows with two different addresses, and the
    // ticket uses that of its first row, 10.0.0.6.
    const Case cases[] = {
        {"nothing routes", {}, {}},
        {"one printer", {route("K", "P1", ip), route("K", "P3", ip)}, {"Bếp K|10.0.0.5|48|L1=2,L3=-2,L4=-1"}},
        {"two printers share a dish",
         {route("K", "P1", ip, "K58"), route("B", "P1", QStringLiteral("10.0.0.6"), ""), route("B", "P3", ip)},
         {"Bếp K|10.0.0.5|32|L1=2,L4=-1", "Bếp B|10.0.0.6|48|L1=2,L3=-2,L4=-1"}},
        {"inactive row", {route("K", "P1", ip, "K80", "0")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList tickets;
        for (const KitchenTicket& t : KitchenPrintService::buildTickets(order(), c.rows))
            tickets << t.printerName + u'|' + t.ipAddress.value_or(QString()) + u'|' + QString::number(t.width) + u'|' +
                           deltas(t.changes).join(u',');
        EXPECT_EQ(tickets, c.tickets);
    }
    SaleDocument doc = order();
    // Only P1 has a printer here, so L3 is settled without printing and its printed quantity drops
    // from 2 to the ordered 0. L2 has no printer either, but it has no change and is not counted.
    EXPECT_EQ(KitchenPrintService::markUnroutedSent(doc, {route("K", "P1", ip)}), 1);
    EXPECT_EQ(doc.details[2].printedQuantity, dec("0"));
    EXPECT_EQ(deltas(KitchenPrintService::pendingChanges(doc)), (QStringList{"L1=2", "L4=-1"}));
}

TEST_F(KitchenPrintServiceTest, LocalNetworkAddresses) {
    for (const char* ok : {"127.0.0.1", "10.1.2.3", "172.16.0.9", "172.31.255.1", "192.168.1.50", "169.254.3.4", "::1",
                           "fe80::1", "fd12:3456::1", "::ffff:192.168.1.2"})
        EXPECT_TRUE(KitchenPrintService::isLocalNetworkAddress(QString::fromLatin1(ok))) << ok;
    // Names are refused, even localhost, since the check accepts literal addresses only. An
    // address with a port fails too; splitting off the port is the job of routedEndpoint().
    for (const char* refused :
         {"8.8.8.8", "172.32.0.1", "192.169.0.1", "2001:db8::1", "printer.local", "localhost", "", "10.0.0.1:9100"})
        EXPECT_FALSE(KitchenPrintService::isLocalNetworkAddress(QString::fromLatin1(refused))) << refused;
}

// An address without a port gets 9100, and an explicit port has to lie between 1024 and 65535. A
// bare IPv6 address keeps its colons, so "fe80::1" is not split; a port after IPv6 needs brackets.
// Surrounding blanks are ignored, and the local network rule holds in each notation.
TEST_F(KitchenPrintServiceTest, RoutedEndpoints) {
    struct Case {
        const char* address;
        const char* host;  ///< nullptr: refused
        int port;
    };
    const Case cases[] = {
        {"192.168.1.40", "192.168.1.40", 9100},
        {" 192.168.1.40:9101 ", "192.168.1.40", 9101},
        {"127.0.0.1:1024", "127.0.0.1", 1024},
        {"192.168.1.40:22", nullptr, 0},
        {"192.168.1.40:1023", nullptr, 0},
        {"fe80::1", "fe80::1", 9100},
        {"[fe80::1]:9102", "fe80::1", 9102},
        {"[::1]", "::1", 9100},
        {"192.168.1.40:0", nullptr, 0},
        {"192.168.1.40:65536", nullptr, 0},
        {"192.168.1.40:+91", nullptr, 0},
        {"192.168.1.40:", nullptr, 0},
        {"8.8.8.8:9100", nullptr, 0},
        {"printer.local:9100", nullptr, 0},
        {"[fe80::1]9102", nullptr, 0},
        {"[8.8.8.8]:9100", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto endpoint = KitchenPrintService::routedEndpoint(QString::fromLatin1(c.address));
        if (!c.host) {
            EXPECT_FALSE(endpoint) << c.address;
            continue;
        }
        // Stops here on a refused address, because the next lines dereference the optional.
        ASSERT_TRUE(endpoint) << c.address;
        EXPECT_EQ(endpoint->host, QString::fromLatin1(c.host)) << c.address;
        EXPECT_EQ(endpoint->port, c.port) << c.address;
    }
}

TEST_F(KitchenPrintServiceTest, ARouteAddressWithAPortPrintsThereAndEveryTicketIsJournalled) {
    test::TcpCaptureServer kitchen;
    test::TcpCaptureServer direct;
    std::vector<KitchenTicketPrinted> journal;
    // The listener receives one record per printed ticket. It captures the local journal by
    // reference, so it must be removed before the journal goes out of scope.
    KitchenPrintService::setPrintedListener([&](const KitchenTicketPrinted& printed) { journal.push_back(printed); });
    const QString address = QStringLiteral("127.0.0.1:") + QString::number(kitchen.port());
    SaleDocument doc = order();
    // Both products lead to the same printer, which makes one ticket. The count is of tickets, so
    // it is 1 although two copies are requested.
    const KitchenSendResult result = testing::waitForTask(KitchenPrintService::sendAll(
        doc, KitchenPrintService::buildTickets(doc, {route("K", "P1", address), route("K", "P3", address)}), 2));
    EXPECT_EQ(result.count, 1);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u';').toStdString();
    // An ASSERT, since reading the first job below needs a job to be there.
    ASSERT_TRUE(kitchen.waitForJobs(1));
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].printerName, QStringLiteral("Bếp K"));
    EXPECT_EQ(journal[0].destination, address);
    // The journal holds the bytes as they went over the wire, the copies included.
    EXPECT_EQ(journal[0].bytes, kitchen.jobs().first());
    EXPECT_EQ(deltas(journal[0].changes), (QStringList{"L1=2", "L3=-2", "L4=-1"}));
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());

    // Direct printing tells the same.
    KitchenPrinterConfig config;
    config.id = QStringLiteral("d");
    config.name = QStringLiteral("Bar");
    config.host = QStringLiteral("127.0.0.1");
    config.port = direct.port();
    // A new order is needed, because the first one has nothing left to print.
    SaleDocument second = order();
    EXPECT_EQ(testing::waitForTask(KitchenPrintService::sendDirect(second, QList<KitchenPrinterConfig>{config})).count, 1);
    ASSERT_TRUE(direct.waitForJobs(1));
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].destination, QStringLiteral("127.0.0.1:") + QString::number(direct.port()));
    EXPECT_EQ(journal[1].bytes, direct.jobs().first());
    EXPECT_EQ(deltas(journal[1].changes), (QStringList{"L1=2", "L3=-2", "L4=-1"}));
    KitchenPrintService::setPrintedListener({});
}

// Copies are repeated inside the byte stream instead of being sent separately: one job arrives
// with three initialisations, three buzzers and three cuts. Once it is printed, the line's printed
// quantity catches up and the cancelled lines are removed from the order.
TEST_F(KitchenPrintServiceTest, CopiesGoInOneConnectionAndLinesAreMarked) {
    auto printer = printerAt(1);
    ASSERT_TRUE(printer->isListening()) << "cannot listen on " << printerAddress(1).toStdString() << ":9100";
    SaleDocument doc = order();
    std::vector<KitchenTicket> tickets = KitchenPrintService::buildTickets(
        doc, {route("K", "P1", printerAddress(1)), route("K", "P3", printerAddress(1))});
    const KitchenSendResult result = testing::waitForTask(KitchenPrintService::sendAll(doc, tickets, 3));
    EXPECT_EQ(result.count, 1);
    EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u';').toStdString();
    ASSERT_TRUE(printer->waitForJobs(1));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer->jobs().first());
    EXPECT_TRUE(decoded.error.isEmpty());
    EXPECT_EQ(decoded.cuts, 3);
    EXPECT_EQ(decoded.events.count(QStringLiteral("init")), 3);
    EXPECT_EQ(decoded.events.count(QStringLiteral("buzzer")), 3);
    EXPECT_EQ(decoded.raster.width(), 576);
    test::saveReceiptPng(decoded.raster, QStringLiteral("kitchen-ticket-k80-copies"));
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());
    EXPECT_TRUE(doc.kitchenCancelled.empty());
    EXPECT_EQ(doc.details[0].printedQuantity, dec("3"));

    // A copy count from the server beyond 9 prints nine.
    doc.details[0].quantity = dec("4");
    // L1 now stands at 4 ordered against 3 printed, so there is a change of 1 to send again.
    // Without it there would be no ticket to test the copy limit with.
    tickets = KitchenPrintService::buildTickets(doc, {route("K", "P1", printerAddress(1))});
    EXPECT_EQ(testing::waitForTask(KitchenPrintService::sendAll(doc, tickets, 40)).count, 1);
    ASSERT_TRUE(printer->waitForJobs(2));
    EXPECT_EQ(test::decodeEscPos(printer->jobs()[1]).cuts, 9);
}

TEST_F(KitchenPrintServiceTest, FailuresNeverConnectOutsideTheLocalNetwork) {
    auto silent = printerAt(3, test::TcpCaptureServer::Mode::stall);
    ASSERT_TRUE(silent->isListening()) << "cannot listen on the loopback printer addresses";
    // The stall limit is short so that the silent printer fails quickly; connecting keeps a more
    // generous limit.
    KitchenPrintService::setRoutedTimeouts(
        {.connect = std::chrono::seconds(2), .stall = std::chrono::milliseconds(300)});
    SaleDocument doc = order();
    // Enough dishes that the silent printer's buffers fill up.
    for (int i = 0; i < 400; ++i)
        doc.details.push_back(
            dish(QStringLiteral("M%1").arg(i).toLatin1().constData(), "P9", "Gỏi cuốn tôm thịt", "1", "0"));
    // These tickets are built by hand, bypassing buildTickets(), to give each one a different
    // reason to fail: public address, host name, blank address, no listener, and a listener that
    // stops reading.
    std::vector<KitchenTicket> tickets{
        {.printerName = QStringLiteral("Public"),
         .ipAddress = QStringLiteral("8.8.8.8"),
         .width = 48,
         .changes = {},
         .printerId = QStringLiteral("1")},
        {.printerName = QStringLiteral("Named"),
         .ipAddress = QStringLiteral("printer.example.com"),
         .width = 48,
         .changes = {},
         .printerId = QStringLiteral("2")},
        {.printerName = QStringLiteral("Blank"),
         .ipAddress = QStringLiteral(" "),
         .width = 48,
         .changes = {},
         .printerId = QStringLiteral("3")},
        {.printerName = QStringLiteral("Refused"),
         .ipAddress = printerAddress(2),
         .width = 48,
         .changes = {},
         .printerId = QStringLiteral("4")},
        {.printerName = QStringLiteral("Silent"),
         .ipAddress = printerAddress(3),
         .width = 48,
         .changes = {},
         .printerId = QStringLiteral("5")},
    };
    for (KitchenTicket& ticket : tickets) ticket.changes = KitchenPrintService::pendingChanges(doc);
    // Nine copies of 403 dishes add to the volume. A small ticket could fit entirely into the
    // socket buffers and look delivered although the printer never read it.
    const KitchenSendResult result = testing::waitForTask(KitchenPrintService::sendAll(doc, tickets, 9));
    EXPECT_EQ(result.count, 0);
    // One failure does not stop the others, and the messages keep the order of the tickets, which
    // the index checks below depend on.
    ASSERT_EQ(result.failures.size(), 5);
    EXPECT_EQ(result.failures[0], QStringLiteral("Public (8.8.8.8): address is not on the local network"));
    EXPECT_EQ(result.failures[1], QStringLiteral("Named (printer.example.com): address is not on the local network"));
    EXPECT_EQ(result.failures[2], QStringLiteral("Blank: no IP configured"));
    // Only the beginning is compared, because the text after it describes the connection error and
    // can differ between systems.
    EXPECT_TRUE(result.failures[3].startsWith(QStringLiteral("Refused (127.0.30.2): ")))
        << result.failures[3].toStdString();
    EXPECT_TRUE(result.failures[4].startsWith(QStringLiteral("Silent (127.0.30.3): ")))
        << result.failures[4].toStdString();
    // Nothing printed: everything stays pending.
    EXPECT_EQ(KitchenPrintService::pendingChanges(doc).size(), 403u);

    applyAppLocale(QLocale(QStringLiteral("vi")));
    // The reason is worded in the locale active at the time of sending, so the same ticket now
    // fails with Vietnamese text.
    const KitchenSendResult vi = testing::waitForTask(KitchenPrintService::sendAll(doc, {tickets[0]}, 1));
    EXPECT_EQ(vi.failures, QStringList{QStringLiteral("Public (8.8.8.8): địa chỉ không thuộc mạng nội bộ")});
}

TEST_F(KitchenPrintServiceTest, ARetryReachesOnlyThePrinterThatFailed) {
    auto kitchen = printerAt(4);
    ASSERT_TRUE(kitchen->isListening()) << "cannot listen on the loopback printer addresses";
    // Both printers need P1 but only B needs P3, so the kitchen can be finished with its part
    // while the bar still lacks everything. Nothing listens at the bar's address yet.
    const std::vector<ProductPrinter> rows{route("K", "P1", printerAddress(4)), route("B", "P1", printerAddress(5)),
                                           route("B", "P3", printerAddress(5))};
    SaleDocument doc = order();
    KitchenSendResult first =
        testing::waitForTask(KitchenPrintService::sendAll(doc, KitchenPrintService::buildTickets(doc, rows), 1));
    EXPECT_EQ(first.count, 1);
    ASSERT_EQ(first.failures.size(), 1);
    EXPECT_TRUE(first.failures[0].startsWith(QStringLiteral("Bếp B (127.0.30.5): ")));
    ASSERT_TRUE(kitchen->waitForJobs(1));
    // The bar never printed them: the lines stay pending.
    EXPECT_EQ(deltas(KitchenPrintService::pendingChanges(doc)), (QStringList{"L1=2", "L3=-2", "L4=-1"}));

    // The kitchen has it all; only the bar gets a ticket now.
    doc.details[0].quantity = dec("4");  // one more bowl meanwhile
    // Each printer is measured against what it has printed itself. L1 is at 4 with 1 printed
    // before: the kitchen has since received 2 and needs 4 - 1 - 2 = 1, while the bar needs 4 - 1
    // = 3. The kitchen already has the cancellation L4 and does not get it again.
    const std::vector<KitchenTicket> retry = KitchenPrintService::buildTickets(doc, rows);
    ASSERT_EQ(retry.size(), 2u);
    EXPECT_EQ(deltas(retry[0].changes), (QStringList{"L1=1"}));
    EXPECT_EQ(deltas(retry[1].changes), (QStringList{"L1=3", "L3=-2", "L4=-1"}));
    // Opened only now, so that the first attempt had to fail.
    auto bar = printerAt(5);
    ASSERT_TRUE(bar->isListening());
    const KitchenSendResult second = testing::waitForTask(KitchenPrintService::sendAll(doc, retry, 1));
    EXPECT_EQ(second.count, 2);
    ASSERT_TRUE(bar->waitForJobs(1));
    ASSERT_TRUE(kitchen->waitForJobs(2));
    // The lines are finished once both printers have caught up, although the bar got its dishes in
    // one ticket and the kitchen in two.
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());
    const test::DecodedEscPos barTicket = test::decodeEscPos(bar->jobs().first());
    test::saveReceiptPng(barTicket.raster, QStringLiteral("kitchen-ticket-k80-cancel"));
    EXPECT_TRUE(KitchenPrintService::buildTickets(doc, rows).empty());
}

TEST_F(KitchenPrintServiceTest, DroppingTheFailedPrintersRowsFinishesTheLines) {
    auto kitchen = printerAt(6);
    ASSERT_TRUE(kitchen->isListening()) << "cannot listen on the loopback printer addresses";
    const ProductPrinter kitchenRow = route("K", "P1", printerAddress(6));
    SaleDocument doc = order();
    // The kitchen prints L1 and L4, the bar fails on the same two, and L3 has no route at all.
    const KitchenSendResult result = testing::waitForTask(KitchenPrintService::sendAll(
        doc, KitchenPrintService::buildTickets(doc, {kitchenRow, route("B", "P1", printerAddress(7))}), 1));
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(result.failures.size(), 1);
    // The bar is switched off here: the kitchen printed its dishes, the rest
    // has no printer at all.
    EXPECT_EQ(KitchenPrintService::markUnroutedSent(doc, {kitchenRow}), 1);
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());
    EXPECT_TRUE(KitchenPrintService::buildTickets(doc, {kitchenRow}).empty());
}

TEST_F(KitchenPrintServiceTest, APrinterKnownByItsAddressIsNotSentWhatItPrintedUnderAnotherName) {
    // Sent directly: the kitchen prints, the bar refuses.
    test::TcpCaptureServer kitchen;
    KitchenPrinterConfig kitchenConfig;
    kitchenConfig.id = QStringLiteral("k");
    kitchenConfig.name = QStringLiteral("Bếp");
    kitchenConfig.host = QStringLiteral("127.0.0.1");
    kitchenConfig.port = kitchen.port();
    // Copies the kitchen's host on purpose: the two printers differ by port alone, so host and
    // port together have to identify a printer.
    KitchenPrinterConfig barConfig = kitchenConfig;
    barConfig.id = QStringLiteral("b");
    barConfig.name = QStringLiteral("Bar");
    barConfig.port = test::TcpCaptureServer::closedPort();
    SaleDocument doc = order();
    const KitchenSendResult direct =
        testing::waitForTask(KitchenPrintService::sendDirect(doc, QList<KitchenPrinterConfig>{kitchenConfig, barConfig}));
    EXPECT_EQ(direct.count, 1);
    ASSERT_TRUE(kitchen.waitForJobs(1));
    EXPECT_EQ(KitchenPrintService::pendingChanges(doc).size(), 3u) << "the bar has none of it yet";

    // The store now routes by product, to the same kitchen printer (under
    // its own name and id) and to a bar that answers: the kitchen has its
    // dishes, only the bar is sent its one.
    test::TcpCaptureServer bar;
    const QString kitchenAddress = QStringLiteral("127.0.0.1:") + QString::number(kitchen.port());
    const std::vector<ProductPrinter> rows{route("K", "P1", kitchenAddress), route("K", "P3", kitchenAddress),
                                           route("B", "P3", QStringLiteral("127.0.0.1:") + QString::number(bar.port()))};
    // The kitchen is recognised by its address and port, although it printed as "k" and is now
    // routed as "K". Its two rows therefore produce no ticket, and what remains is L3 for the bar.
    const std::vector<KitchenTicket> tickets = KitchenPrintService::buildTickets(doc, rows);
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].printerId, QStringLiteral("B"));
    EXPECT_EQ(deltas(tickets[0].changes), (QStringList{"L3=-2"}));
    // Both changed products have a route, so nothing may be written off as having no printer.
    EXPECT_EQ(KitchenPrintService::markUnroutedSent(doc, rows), 0);
    const KitchenSendResult routed = testing::waitForTask(KitchenPrintService::sendAll(doc, tickets, 1));
    EXPECT_EQ(routed.count, 1);
    ASSERT_TRUE(bar.waitForJobs(1));
    // Still the single job from direct printing: the kitchen was not contacted again.
    EXPECT_EQ(kitchen.jobs().size(), 1);
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());
}

TEST_F(KitchenPrintServiceTest, DirectPrintingAtBothWidthsAndRetry) {
    test::TcpCaptureServer narrow;
    test::TcpCaptureServer wide;
    const quint16 missing = test::TcpCaptureServer::closedPort();
    // Only the last argument has a default, so a printer is enabled unless the call says
    // otherwise.
    const auto entry = [](const char* id, const char* name, quint16 port, PaperSize paper, int copies,
                          bool enabled = true) {
        KitchenPrinterConfig config;
        config.id = QString::fromLatin1(id);
        config.name = QString::fromUtf8(name);
        config.host = QStringLiteral("127.0.0.1");
        config.port = port;
        config.paperSize = paper;
        config.copies = copies;
        config.enabled = enabled;
        return config;
    };
    // One printer that works, one switched off, one with a blank name and a closed port, and one
    // with sheet paper. The disabled one is skipped and causes no failure.
    QList<KitchenPrinterConfig> printers{entry("a", "Bếp", narrow.port(), PaperSize::k58, 1),
                                         entry("off", "Tắt", narrow.port(), PaperSize::k58, 1, false),
                                         entry("b", "  ", missing, PaperSize::k80, 2),
                                         entry("s", "Sheet", narrow.port(), PaperSize::a4, 1)};
    SaleDocument doc = order();
    KitchenSendResult result = testing::waitForTask(KitchenPrintService::sendDirect(doc, printers));
    EXPECT_EQ(result.count, 1);
    ASSERT_EQ(result.failures.size(), 2);
    // A blank name is replaced by the position in the whole list, the disabled entry included,
    // hence 3 and not 2.
    EXPECT_TRUE(result.failures[0].startsWith(QStringLiteral("Kitchen printer 3: ")))
        << result.failures[0].toStdString();
    // The sheet printer points to a port that does answer, so its failure comes from the A4 paper
    // size and not from the connection.
    EXPECT_TRUE(result.failures[1].startsWith(QStringLiteral("Sheet: "))) << result.failures[1].toStdString();
    ASSERT_TRUE(narrow.waitForJobs(1));
    const test::DecodedEscPos narrowTicket = test::decodeEscPos(narrow.jobs().first());
    EXPECT_EQ(narrowTicket.raster.width(), 384);
    test::saveReceiptPng(narrowTicket.raster, QStringLiteral("kitchen-ticket-k58"));
    // Two printers never printed: nothing is marked yet.
    EXPECT_EQ(KitchenPrintService::pendingChanges(doc).size(), 3u);

    // The sheet printer is removed and the second one comes back on its port.
    printers.removeLast();
    // Index 2 is the printer with the blank name, as the disabled entry still occupies index 1.
    printers[2].port = wide.port();
    // The first printer has these dishes already, so the count of 1 is the second printer alone.
    // Its two copies arrive as one job with two cuts.
    result = testing::waitForTask(KitchenPrintService::sendDirect(doc, printers));
    EXPECT_EQ(result.count, 1);
    EXPECT_TRUE(result.failures.isEmpty());
    ASSERT_TRUE(wide.waitForJobs(1));
    EXPECT_EQ(narrow.jobs().size(), 1);  // the first printer is not sent the same dishes twice
    const test::DecodedEscPos wideTicket = test::decodeEscPos(wide.jobs().first());
    EXPECT_EQ(wideTicket.raster.width(), 576);
    EXPECT_EQ(wideTicket.cuts, 2);
    EXPECT_TRUE(KitchenPrintService::pendingChanges(doc).empty());

    // Nothing pending, nothing enabled.
    EXPECT_EQ(testing::waitForTask(KitchenPrintService::sendDirect(doc, printers)).count, 0);
    SaleDocument fresh = order();
    for (KitchenPrinterConfig& p : printers) p.enabled = false;
    // An order with pending dishes and no enabled printer must report a failure; an empty result
    // would look as if there had been nothing to send.
    result = testing::waitForTask(KitchenPrintService::sendDirect(fresh, printers));
    EXPECT_EQ(result.failures, QStringList{QStringLiteral("No kitchen printer is enabled in Print settings.")});
}

TEST_F(KitchenPrintServiceTest, TicketQuantitiesAndRepeat) {
    // Trailing zeros are dropped, and the comma in "1,5" comes from the Vietnamese number format
    // set in SetUp().
    EXPECT_EQ(KitchenTicketWidget::quantityText(dec("2.0")), QStringLiteral("2"));
    EXPECT_EQ(KitchenTicketWidget::quantityText(dec("1.5")), QStringLiteral("1,5"));
    // A copy count of 0 still yields one ticket, so a missing setting does not swallow the order.
    EXPECT_EQ(KitchenPrintService::repeatTicket("ab", 0), QByteArray("ab"));
    EXPECT_EQ(KitchenPrintService::repeatTicket("ab", 3), QByteArray("ababab"));
}

}  // namespace
}  // namespace vyk
