// The restaurant's receipts and provisional bills on A4/A5 paper, through
// the pay steps the restaurant screen is wired with: they go to the print
// dialog as a PDF, never to the receipt printer as thermal commands.
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>

#include "application/providers/sale_completion_providers.h"
#include "restaurant_pair_fixture.h"
#include "support/page_sale_host.h"
#include "support/print_dialog_wait.h"
#include "ui/screens/pos/widget_sale_completion.h"

namespace vyk::test {
namespace {

/// The restaurant page as the pay steps' host.
class SheetPrintHost : public PageSaleHost {
public:
    explicit SheetPrintHost(QWidget* page) : PageSaleHost(page, SaleScreenKind::restaurant) {}
};

QPrintDialog* shownPrintDialog() { return waitForPrintDialog(10000); }

SaleDocument tableOrder(const QString& code) {
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productId = QStringLiteral("P1");
    line.productName = QStringLiteral("Phở bò tái");
    line.quantity = Decimal(2);
    line.price = Decimal(55000);
    line.amount = Decimal(110000);
    SaleDocument order;
    order.id = code;
    order.code = code;
    order.details = {line};
    order.amount = Decimal(110000);
    return order;
}

using RestaurantSheetPrintTest = RestaurantPairFixture;

TEST_F(RestaurantSheetPrintTest, ReceiptsAndProvisionalBillsOnA4GoThroughThePrintDialog) {
    QWidget* page = openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0));
    ASSERT_NE(page, nullptr);
    TcpCaptureServer receiptPrinter;
    const quint16 port = receiptPrinter.port();
    auto written = start(asDone(a.container().read(posSettingsProvider).update([port](PosSettings s) {
        s.printerTransport = PrinterTransport::tcp;
        s.printerHost = QStringLiteral("127.0.0.1");
        s.printerPort = port;
        s.paperSize = PaperSize::a4;
        return s;
    })));
    ASSERT_TRUE(waitUntil([&] { return written.finished(); }));
    const std::shared_ptr<SaleCompletion> completion = a.container().read(saleCompletionProvider);
    auto* wired = dynamic_cast<WidgetSaleCompletion*>(completion.get());
    ASSERT_NE(wired, nullptr);
    SheetPrintHost host(page);
    const RestaurantPaySteps::Services services = wired->restaurantPayServices(completion, host);

    // The provisional bill: the dialog opens; closed, it is a cancel.
    auto bill = start(services.printProvisionalBill(tableOrder(QStringLiteral("DH.1"))));
    QPrintDialog* dialog = shownPrintDialog();
    ASSERT_NE(dialog, nullptr) << "the provisional bill goes to the print dialog";
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return bill.finished(); }));
    EXPECT_EQ(bill.value()->outcome, PrintOutcome::cancelled);
    EXPECT_TRUE(bill.value()->message.isEmpty());

    // The receipt: printed to a file from the dialog, a PDF.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("receipt.pdf"));
    auto receipt = start(services.printReceipt(tableOrder(QStringLiteral("BL.1"))));
    dialog = shownPrintDialog();
    ASSERT_NE(dialog, nullptr) << "the receipt goes to the print dialog";
    dialog->printer()->setOutputFileName(path);
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(waitUntil([&] { return receipt.finished(); }, 15000));
    EXPECT_EQ(receipt.value()->outcome, PrintOutcome::printed) << receipt.value()->message.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
    EXPECT_TRUE(receiptPrinter.jobs().isEmpty()) << "no thermal commands reach the receipt printer";
}

}  // namespace
}  // namespace vyk::test
