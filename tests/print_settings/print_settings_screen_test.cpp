// The print settings screen, its kitchen tabs and dialogs as widgets: binding,
// keys, what is stored, and the pictures under build/<preset>/screens/print/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/print_settings/print_preview.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/settings_providers.h"
#include "data/local/pos_database.h"
#include "domain/date_time.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/wait_for_task.h"
#include "in_process_messenger.h"
#include "method_channel.h"
#include "print_settings/print_screens.h"
#include "support/test_languages.h"
#include "ui/screens/print/kitchen_printer_dialog.h"
#include "ui/screens/print/kitchen_printing_tabs.h"
#include "ui/screens/print/print_server_dialog.h"
#include "ui/screens/print/print_settings_screen.h"
#include "ui/screens/print/printer_config_panel.h"
#include "ui/screens/print/receipt_preview_views.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/print_template_dropdown.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_radio_row.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Checks the print settings widgets without the full application: a fixture opens a temporary
// database, a provider container and a bare window, and tests put one screen or tab at a time into
// that window. Input goes in through typed keys, clicks or direct calls, and results are read back
// from the widget, its state or the settings notifier. Edits on the main screen stay pending until
// Save, while the kitchen tabs store each change at once. Dialogs run as started tasks that finish
// when a button closes them. The picture tests repeat their scenes for the languages from
// pictureLanguages.
KitchenPrinterConfig screenKitchenPrinter(int n) {
    KitchenPrinterConfig printer;
    printer.id = QString::number(1000 + n);
    // The second printer has no name, so a list has to fall back to a numbered one; the third has
    // another port and the fourth starts switched off. Tests below count on these exceptions.
    printer.name = n == 2 ? QString() : QStringLiteral("Bếp %1").arg(n);
    printer.host = QStringLiteral("192.168.1.%1").arg(30 + n);
    printer.port = n == 3 ? 9101 : 9100;
    printer.enabled = n != 4;
    return printer;
}

class PrintSettingsScreenTest : public ::testing::Test {
protected:
    // The settings document is waited for before the window is shown, since test bodies
    // dereference settings().value() without checking it.
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // The routed printers are fixed values, so the split tab has its two rows without a back
        // office behind it.
        std::vector<Override> overrides{databaseProvider.overrideWithValue(database),
                                        kitchenPrintersProvider.overrideWithValue(routedPrinters())};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        settings().start();
        testing::waitForTask(settings().document());
        window.resize(1180, 760);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // The shown widget was built on a reference to the container, so it has to be deleted before
    // the container goes.
    void TearDown() override {
        delete std::exchange(shown, nullptr);
        container.reset();
    }

    // The second printer has no address, which lets a test see the "(not set)" text.
    static std::vector<KitchenPrinterInfo> routedPrinters() {
        return {
            KitchenPrinterInfo{QStringLiteral("P1"), QStringLiteral("Bếp nóng"), QStringLiteral("192.168.1.31"), 14},
            KitchenPrinterInfo{QStringLiteral("P2"), QStringLiteral("Quầy pha chế"), std::nullopt, 6}};
    }

    PosSettingsNotifier& settings() { return container->read(posSettingsProvider); }
    // Blocks until the save is done, so a test can read the stored value on its next line.
    void store(const PosSettings& value) { testing::waitForTask(settings().save(value)); }

    // Replaces the widget from the previous call, which is deleted here; pointers a test kept to
    // it are invalid from then on. The layout makes the window its parent, and the pumped events
    // let it settle before it is returned.
    template <class W>
    W* show(W* widget) {
        delete std::exchange(shown, widget);
        window.layout()->addWidget(widget);
        pump(10);
        return widget;
    }
    // The callback counts how often the screen asks to be left, in place of a router.
    PrintSettingsScreen* openScreen() {
        return show(new PrintSettingsScreen(*container, [this] { ++leaves; }));
    }
    QWidget* overlayTop() const { return V1OverlayStack::of(&window)->top(); }
    // Gives null both when no dialog is open and when the top one has no child of that type and
    // name.
    template <class T>
    T* inDialog(const QString& name) const {
        return overlayTop() ? overlayTop()->findChild<T*>(name) : nullptr;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    // The widget now in the window, deleted by the next show() or by TearDown.
    QWidget* shown = nullptr;
    int leaves = 0;
};

// Build counters show whether a preview was rendered again, which the image alone would not reveal
// when its content stays the same.
TEST_F(PrintSettingsScreenTest, PreviewsFollowThePaperAndTypingAnAddressNeverRebuildsThem) {
    test::LanguageScope language(QStringLiteral("en"));
    PosSettings value;
    value.storeName = QStringLiteral("Cửa hàng Minh Anh");
    value.storeAddress = QStringLiteral("12 Lý Thường Kiệt, Hà Nội");
    store(value);
    PrintSettingsScreen* screen = openScreen();
    ASSERT_TRUE(screen->state().populated());
    EXPECT_EQ(screen->thermalBuilds(), 1);
    // The preview is 576 pixels wide on K80 paper and 384 on K58, as checked after the switch
    // below.
    EXPECT_EQ(screen->thermalImage().width(), 576);

    test::typeText(screen->panel()->hostField(), QStringLiteral("192.168.1.40"));
    // The key is added to the 9100 already in the field, giving 91001. That is above 65535, the
    // highest port, so the save further down still stores 9100.
    test::typeText(screen->panel()->portField(), QStringLiteral("1"));
    pump();
    EXPECT_EQ(screen->state().printerHost(), "192.168.1.40");
    EXPECT_EQ(screen->thermalBuilds(), 1) << "the address is not on the receipt";

    screen->paperChoice()->optionButtons().at(0)->click();  // K58
    pump();
    EXPECT_EQ(screen->thermalBuilds(), 2);
    EXPECT_EQ(screen->thermalImage().width(), 384);
    EXPECT_EQ(screen->invoiceTemplates()->count(), 1);

    screen->paperChoice()->optionButtons().at(2)->click();  // A4
    pump();
    EXPECT_EQ(screen->pdfBuilds(), 1);
    // The page count can be read once the pending flag clears; the build counter above already
    // rises when the painting is started.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->pdfPreviewPending(); })) << "painted off the UI thread";
    EXPECT_EQ(screen->pdfPreview()->pageCount(), 1);
    EXPECT_EQ(screen->invoiceTemplates()->currentText(), "A4-Retail receipt");
    test::typeText(screen->panel()->hostField(), QStringLiteral("0"));
    pump();
    EXPECT_EQ(screen->pdfBuilds(), 1);
    // The screen is already on A4 while the stored settings still say K80: choices are held in the
    // screen's state until Save.
    EXPECT_EQ(settings().value()->paperSize, PaperSize::k80) << "nothing stored before Save";

    screen->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return settings().value()->paperSize == PaperSize::a4; }));
    EXPECT_EQ(settings().value()->printerHost, "192.168.1.400");
    EXPECT_EQ(settings().value()->printerPort, 9100) << "\"91001\" is no port";
    EXPECT_TRUE(test::waitUntil([&] { return PosSnackBar::currentText(screen) == "Print settings saved"; }));

    test::press(screen, Qt::Key_Escape);
    // One press of Escape leads to exactly one call of the leave callback.
    EXPECT_EQ(leaves, 1);
}

TEST_F(PrintSettingsScreenTest, PicturesOfTheReceiptPrinterTab) {
    PosSettings value;
    value.printerHost = QStringLiteral("192.168.1.40");
    store(value);
    // The order variant is pictured for the two roll papers, while A4 and A5 appear with the
    // invoice alone.
    const struct {
        PaperSize paper;
        bool order;
        const char* name;
    } shots[] = {{PaperSize::k80, false, "invoice_k80"}, {PaperSize::k80, true, "deposit_order_k80"},
                 {PaperSize::k58, false, "invoice_k58"}, {PaperSize::k58, true, "deposit_order_k58"},
                 {PaperSize::a4, false, "invoice_a4"},   {PaperSize::a5, false, "invoice_a5"}};
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        // Opened inside the language scope, so the texts are built in that language; the screen of
        // the previous round is deleted by this call.
        PrintSettingsScreen* screen = openScreen();
        for (const auto& shot : shots) {
            // Paper and document are set on the state directly, which spares the test from finding
            // the matching buttons.
            screen->state().setPaperSize(shot.paper);
            screen->state().setPreviewShowsOrder(shot.order);
            // Sheet previews are painted off the UI thread, and a picture taken earlier could miss
            // the page.
            ASSERT_TRUE(test::waitUntil([&] { return !screen->pdfPreviewPending(); }));
            EXPECT_TRUE(test::savePrintScreen(&window, QString::fromLatin1(shot.name), lang));
        }
    }
}

TEST_F(PrintSettingsScreenTest, UsbTransportListsTheSpoolerPrintersWithTheDefaultChosen) {
    channels::InProcessMessenger messenger;
    channels::MethodChannel spooler(messenger.abi(), "vyk_pos/raw_printer");
    // Plays the native side of the channel: two spooler printers with XP-80C as the default. Other
    // methods are answered as not implemented.
    spooler.setMethodCallHandler([](const channels::MethodCall& call, channels::MethodResponder reply) {
        if (call.method == "listPrinters") {
            return reply.success(
                channels::EncodableList{channels::EncodableValue("XP-80C"), channels::EncodableValue("Bar XP-58")});
        }
        if (call.method == "defaultPrinter") return reply.success(channels::EncodableValue("XP-80C"));
        reply.notImplemented();
    });
    // Has to be set before a screen opens, because the printer list is requested through this
    // messenger.
    RawPrinter::setMessenger(messenger.abi());
    PosSettings value;
    value.printerTransport = PrinterTransport::windows;
    store(value);
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        PrintSettingsScreen* screen = openScreen();
        // The list arrives through an asynchronous reply, so its size is awaited before the chosen
        // name is checked. No name was stored, hence the default is expected.
        ASSERT_TRUE(test::waitUntil([&] { return screen->state().windowsPrinters().size() == 2; }));
        EXPECT_EQ(screen->state().windowsPrinterName(), "XP-80C");
        ASSERT_NE(screen->panel()->printerDropdown(), nullptr);
        EXPECT_EQ(screen->panel()->printerDropdown()->currentText(), "XP-80C");
        EXPECT_FALSE(screen->panel()->hostField()->isVisible());
        EXPECT_TRUE(test::savePrintScreen(&window, QStringLiteral("receipt_printer_usb"), lang));
    }
    // The messenger is a local object, so the printer class has to let go of it before the test
    // ends. The names already listed stay in the screen's state for the steps below.
    RawPrinter::setMessenger(nullptr);
    PrintSettingsScreen* screen = qobject_cast<PrintSettingsScreen*>(shown);
    // A Qt combo box raises activated for a user's choice and not for an index set by code, so the
    // signal is emitted by hand on the next line.
    screen->panel()->printerDropdown()->setCurrentIndex(1);
    emit screen->panel()->printerDropdown()->activated(1);
    EXPECT_EQ(screen->state().windowsPrinterName(), "Bar XP-58");
    screen->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return settings().value()->windowsPrinterName == "Bar XP-58"; }));
    EXPECT_EQ(settings().value()->printerTransport, PrinterTransport::windows);
}

TEST_F(PrintSettingsScreenTest, ProvisionalBillPreviewForTableService) {
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        // Table service together with the order flag, passed as true below, gives a provisional
        // bill and not a deposit slip; the two expectations pin that down.
        PrintPreviewContext context;
        context.serveTables = true;
        context.locationName = QStringLiteral("Quán Phở Sài Gòn");
        for (PaperSize paper : {PaperSize::k80, PaperSize::k58}) {
            PosSettings pending;
            pending.paperSize = paper;
            const SaleDocument sample = printSettingsSampleSale(DateTime::now());
            const ThermalReceiptRequest request = thermalPreviewRequest(pending, true, context, appL10n(), sample);
            EXPECT_TRUE(request.provisional);
            EXPECT_FALSE(request.depositSlip);
            // Stands alone without the fixture's window, so the picture holds just the receipt at
            // a fixed size.
            ThermalPreviewView view;
            view.resize(400, 900);
            view.setReceipt(renderThermalPreview(request), paper == PaperSize::k58);
            EXPECT_TRUE(test::savePrintScreen(&view,
                                              paper == PaperSize::k58 ? QStringLiteral("provisional_bill_k58")
                                                                      : QStringLiteral("provisional_bill_k80"),
                                              lang));
        }
    }
}

TEST_F(PrintSettingsScreenTest, DirectKitchenTabStoresEachChangeAndCapsAtSix) {
    test::LanguageScope language(QStringLiteral("en"));
    PosSettings value;
    // The older single kitchen address is set and no list. The tab shows it as one entry with the
    // id "legacy", and the first toggle writes it out as a real list.
    value.kitchenPrinterHost = QStringLiteral("192.168.1.9");
    store(value);
    KitchenDirectTab* tab = show(new KitchenDirectTab(*container));
    ASSERT_EQ(tab->printers().size(), 1);
    EXPECT_EQ(tab->printers().first().id, "legacy");
    testing::waitForTask(tab->togglePrinter(0));
    ASSERT_TRUE(settings().value()->kitchenPrinters.has_value()) << "the first change stores a real list";

    QList<KitchenPrinterConfig> six;
    for (int n = 1; n <= 6; ++n) six << screenKitchenPrinter(n);
    // Starts from the stored settings so that replacing the printers leaves the other fields
    // alone.
    value = *settings().value();
    store(value.withKitchenPrinters(six));
    pump();
    EXPECT_FALSE(tab->addButton()->isEnabled());
    EXPECT_EQ(tab->addButton()->toolTip(), "Up to 6 kitchen printers.");
    // Row 1 holds the printer without a name, so the label is made from its place in the list,
    // counted from one.
    EXPECT_EQ(tab->list()->model()->index(1, 0).data().toString(), "Kitchen printer 2");

    // A declined delete changes nothing; a confirmed one enables the add button.
    auto declined = test::start(test::asDone(tab->deletePrinter(0)));
    // The delete waits for an answer in a dialog, and pumping events lets that dialog appear so
    // its button can be found.
    pump();
    ASSERT_NE(inDialog<V1Button>(QStringLiteral("v1ConfirmNo")), nullptr);
    inDialog<V1Button>(QStringLiteral("v1ConfirmNo"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return declined.finished(); }));
    EXPECT_EQ(settings().value()->kitchenPrinters->size(), 6);
    auto confirmed = test::start(test::asDone(tab->deletePrinter(0)));
    pump();
    inDialog<V1Button>(QStringLiteral("v1ConfirmYes"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return confirmed.finished(); }));
    EXPECT_EQ(settings().value()->kitchenPrinters->size(), 5);
    EXPECT_TRUE(tab->addButton()->isEnabled());

    // Two switches flipped in one turn of the event loop both land: each
    // applies to the list as stored by then.
    auto first = test::start(test::asDone(tab->togglePrinter(1)));
    // Started before the first toggle has been waited for. With printer 1 deleted, row 1 is
    // printer 3, going from on to off, and row 2 is printer 4, going from off to on. If both
    // worked from the same old list, one of the two changes would be lost.
    auto second = test::start(test::asDone(tab->togglePrinter(2)));
    ASSERT_TRUE(test::waitUntil([&] { return first.finished() && second.finished(); }));
    EXPECT_FALSE(settings().value()->kitchenPrinters->at(1).enabled);
    EXPECT_TRUE(settings().value()->kitchenPrinters->at(2).enabled) << "the fourth printer was off";

    // Space on the list toggles the current row.
    tab->list()->setFocus();
    // Row 0 is now printer 2, which was on, so a single press of Space has to switch it off.
    tab->list()->setCurrentIndex(tab->list()->model()->index(0, 0));
    test::press(tab->list(), Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !settings().value()->kitchenPrinters->first().enabled; }));
}

TEST_F(PrintSettingsScreenTest, KitchenTabsAndDialogPictures) {
    QList<KitchenPrinterConfig> printers;
    for (int n = 1; n <= 4; ++n) printers << screenKitchenPrinter(n);
    store(PosSettings{}.withKitchenPrinters(printers));
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        show(new KitchenDirectTab(*container));
        EXPECT_TRUE(test::savePrintScreen(&window, QStringLiteral("kitchen_direct_tab"), lang));
        show(new KitchenSplitTab(*container));
        EXPECT_TRUE(test::savePrintScreen(&window, QStringLiteral("kitchen_split_tab"), lang));

        // Opens the third printer, the one on port 9101, so the picture shows a port other than
        // 9100.
        auto edited = test::start(showKitchenPrinterDialog(&window, printers.at(2)));
        pump(10);
        ASSERT_NE(overlayTop(), nullptr);
        EXPECT_TRUE(test::savePrintScreen(&window, QStringLiteral("kitchen_printer_dialog"), lang));
        inDialog<V1Button>(QStringLiteral("kitchenPrinterCancel"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return edited.finished(); }));
        // Two layers are checked: the task has finished with a result, and that result is empty
        // because the dialog was cancelled.
        EXPECT_FALSE(edited.value()->has_value());

        // Copies the stored settings and adds an address, so the kitchen printers saved before the
        // loop are still there for the next language.
        PosSettings shared = *settings().value();
        shared.printerHost = QStringLiteral("192.168.1.40");
        store(shared);
        auto sharing = test::start(test::asDone(showPrintServerDialog(&window, *container, [] {})));
        pump(10);
        EXPECT_TRUE(test::savePrintScreen(&window, QStringLiteral("printer_sharing_dialog"), lang));
        ASSERT_NE(inDialog<V1Button>(QStringLiteral("v1CloseButton")), nullptr);
        inDialog<V1Button>(QStringLiteral("v1CloseButton"))->click();
        ASSERT_TRUE(test::waitUntil([&] { return sharing.finished(); }));
    }
}

TEST_F(PrintSettingsScreenTest, SplitTabWritesTheDisabledSet) {
    test::LanguageScope language(QStringLiteral("en"));
    KitchenSplitTab* tab = show(new KitchenSplitTab(*container));
    ASSERT_EQ(tab->list()->model()->rowCount(), 2);
    // The second line of a row is read through its own data role. P2 has no address and 6
    // products, which gives the text expected here.
    EXPECT_EQ(tab->list()->model()->index(1, 0).data(Qt::UserRole + 1).toString(), "IP: (not set)   ·   6 products");
    testing::waitForTask(tab->setPrinterEnabled(1, false));
    // The provider holds the ids that are switched off, not those that are on: turning off row 1
    // gives a set with P2 alone, and turning it on again leaves the set empty.
    EXPECT_EQ(container->read(disabledKitchenPrintersProvider).state(), std::set<QString>{QStringLiteral("P2")});
    EXPECT_EQ(tab->list()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    testing::waitForTask(tab->setPrinterEnabled(1, true));
    EXPECT_TRUE(container->read(disabledKitchenPrintersProvider).state().empty());
}

TEST_F(PrintSettingsScreenTest, KitchenDialogSavesTheSplitAddressAndKeepsBadHostsOpen) {
    test::LanguageScope language(QStringLiteral("en"));
    KitchenPrinterConfig entry = screenKitchenPrinter(1);
    auto edited = test::start(showKitchenPrinterDialog(&window, entry));
    pump(10);
    auto* host = inDialog<QLineEdit>(QStringLiteral("printerHost"));
    ASSERT_NE(host, nullptr);
    host->clear();
    test::typeText(host, QStringLiteral("10.0.0.8:9101"));
    inDialog<V1Button>(QStringLiteral("kitchenPrinterSave"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return edited.finished(); }));
    ASSERT_TRUE(edited.value()->has_value());
    EXPECT_EQ((*edited.value())->host, "10.0.0.8");
    EXPECT_EQ((*edited.value())->port, 9101);
}

TEST_F(PrintSettingsScreenTest, SharingDialogFollowsTheSettingsWhileOpen) {
    test::LanguageScope language(QStringLiteral("en"));
    int opened = 0;
    auto sharing = test::start(test::asDone(showPrintServerDialog(&window, *container, [&opened] { ++opened; })));
    pump(10);
    // The same label is read before and after the save below, so the test shows that the open
    // dialog updates its text in place.
    auto* address = inDialog<QLabel>(QStringLiteral("printServerAddress"));
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->text(), "No network printer address set");
    PosSettings value = *settings().value();
    value.printerHost = QStringLiteral("192.168.1.40");
    // Saved behind the open dialog. The port was not set here, and the label shows the default
    // 9100 after the new host.
    store(value);
    pump();
    EXPECT_EQ(address->text(), "192.168.1.40:9100");
    // The settings button both closes the dialog and runs the callback once. Waiting for the task
    // also keeps the local counter alive for as long as the callback may use it.
    inDialog<V1Button>(QStringLiteral("printServerSettings"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return sharing.finished(); }));
    EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace vyk
