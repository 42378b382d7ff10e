#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "application/printing/designed_templates.h"
#include "application/providers/settings_providers.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "core/money_format.h"
#include "core/pos_settings_notifier.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/designed_receipt_widget.h"
#include "hardware/printer/thermal_raster.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "ui/app_router.h"
#include "ui/app_routes.h"
#include "ui/screens/receipt_designer/designer_canvas.h"
#include "ui/screens/receipt_designer/designer_controls.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "ui/shell_fixture.h"

namespace vyk::test {
namespace {

/// The owner at Tạp hóa Minh Anh, its device printing to a capture printer.
class ReceiptDesignerAppTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        signInAs(QStringLiteral("owner"));
        Session at = *session();
        at.locationId = kShopId;
        at.locationName = QStringLiteral("Tạp hóa Minh Anh");
        container->read(sessionProvider).set(at);
        const ApiConfig demo = container->read(apiConfigProvider).state();
        const quint16 port = printer.port();
        settle(container->read(posSettingsProvider).update([demo, port](const PosSettings& current) {
            PosSettings next = current;
            next.apiConfig = demo;
            next.printerHost = QStringLiteral("127.0.0.1");
            next.printerPort = port;
            next.paperSize = PaperSize::k80;
            return next;
        }));
        container->read(apiConfigProvider).setState(demo);
    }
    void settle(QCoro::Task<> task) {
        auto pending = start(asDone(std::move(task)));
        ASSERT_TRUE(waitUntil([&] { return pending.finished(); }, 10000));
    }
    PosSettings settings() { return container->read(posSettingsProvider).valueOrDefault(); }

    TcpCaptureServer printer;
};

TEST_F(ReceiptDesignerAppTest, OwnerDesignsPrintsAndSavesByKeyboard) {
    QWidget window;
    window.resize(1200, 800);
    auto* stack = new QStackedWidget(&window);
    stack->setGeometry(window.rect());
    AppRouter* routerPtr = nullptr;
    AppRouter router(stack, appRoutes(*container, [&routerPtr] { return routerPtr; }));
    routerPtr = &router;
    window.show();
    router.go(QStringLiteral("/orders"));
    QWidget* below = router.currentPage();
    router.push(QStringLiteral("/settings/template"));
    auto* screen = window.findChild<ReceiptDesignerScreen*>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(waitUntil([&] { return !screen->state().loading(); }, 10000));
    ASSERT_TRUE(screen->state().workingTemplate()) << screen->state().loadError().value_or(QString()).toStdString();
    EXPECT_EQ(stack->currentWidget(), below);

    // Types a Welcome label.
    auto* welcome = qobject_cast<QPlainTextEdit*>(screen->canvas()->labelBox(QStringLiteral("Welcome")));
    ASSERT_TRUE(welcome);
    welcome->setFocus();
    pump();
    typeText(welcome, QStringLiteral("Chào mừng quý khách"));
    // Hides Note with Space on its check.
    auto* note = screen->findChild<DesignerStatusCheck*>(QStringLiteral("designer.chk.Note"));
    ASSERT_TRUE(note);
    note->setFocus();
    press(note, Qt::Key_Space);
    // Picks K58 with the keyboard on the paper combo.
    auto* paper = screen->findChild<QComboBox*>(QStringLiteral("designer.paper"));
    ASSERT_TRUE(paper);
    paper->setFocus();
    press(paper, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return screen->state().workingTemplate()->paperSize == u"K58"; }));
    // The paper change loaded the 58 mm default: type again on it.
    welcome->setFocus();
    pump();
    typeText(welcome, QStringLiteral("Chào mừng quý khách"));
    // The checks are laid out anew for the new template.
    note = screen->findChild<DesignerStatusCheck*>(QStringLiteral("designer.chk.Note"));
    ASSERT_TRUE(note);
    note->setFocus();
    press(note, Qt::Key_Space);
    EXPECT_FALSE(screen->state().workingTemplate()->isVisible(u"Note"));

    // Print test to the capture printer.
    auto* printTest = screen->findChild<QWidget*>(QStringLiteral("designer.printTest"));
    printTest->setFocus();
    press(printTest, Qt::Key_Space);
    ASSERT_TRUE(printer.waitForJobs(1, 10000));
    const DecodedEscPos test = decodeEscPos(printer.jobs().last());
    EXPECT_EQ(test.raster.width(), 384);
    saveReceiptPng(test.raster, QStringLiteral("designer/app_print_test_k58"));

    // Save.
    auto* save = screen->findChild<QWidget*>(QStringLiteral("designer.save"));
    save->setFocus();
    press(save, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return screen->state().invoiceEntry()->saved && !screen->state().saving(); }, 10000));
    EXPECT_EQ(settings().paperSize, PaperSize::k58);
    // The paper was written alone: the template the save stored is still there.
    ASSERT_TRUE(settings().designedTemplate(TemplateType::invoice));
    EXPECT_TRUE(settings().useDesignedInvoice);

    // The demo store holds the template: a fresh pull brings it back.
    settle([this]() -> QCoro::Task<> {
        co_await container->read(posSettingsProvider).setDesignedTemplates({}, kShopId, {});
        co_await refreshDesignedTemplates(*container);
    }());
    const std::optional<TemplateBill> stored = settings().designedTemplate(TemplateType::invoice);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->paperSize, QStringLiteral("K58"));
    EXPECT_EQ(stored->line(QStringLiteral("Welcome"))->text, QStringLiteral("Chào mừng quý khách"));
    EXPECT_FALSE(stored->isVisible(u"Note"));

    // Escape shows the page below.
    press(screen->canvas()->labelBox(QStringLiteral("Title")), Qt::Key_Escape);
    pump(5);
    EXPECT_EQ(router.currentPath(), QStringLiteral("/orders"));
    EXPECT_EQ(router.currentPage(), below);

    // A receipt printed next is the designed one.
    ThermalReceiptRequest sale;
    sale.settings = settings();
    sale.settings.useDesignedInvoice = true;
    sale.document.id = QStringLiteral("BL1");
    sale.document.code = QStringLiteral("BL.241215.1.00001");
    sale.document.updDttm = DateTime::local(2026, 12, 15, 10, 0);
    sale.l = &appL10n();
    auto sent = start(sendThermalReceipt(sale));
    ASSERT_TRUE(waitUntil([&] { return sent.finished(); }, 10000));
    EXPECT_EQ(sent.value()->value_or(QString()), QString());
    ASSERT_TRUE(printer.waitForJobs(2, 10000));
    const DecodedEscPos receipt = decodeEscPos(printer.jobs().last());
    saveReceiptPng(receipt.raster, QStringLiteral("designer/app_sale_after_save"));
    const DesignedReceiptWidget expected(DesignedReceiptParams{
        .bill = *stored, .document = sale.document, .width = 384, .l = sale.l});
    EXPECT_TRUE(imageToRaster(receipt.raster, 384).raster == renderLayoutToRaster(expected, 384).raster);
}

}  // namespace
}  // namespace vyk::test
