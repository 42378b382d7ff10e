/*
 * Checks the print settings' logic without any window: edits of the kitchen printer list, the
 * texts of its rows, template labels, the kitchen printer dialog's state and the sharing view.
 * List edits are plain functions from one list to a new one, and kitchenListEdit lifts such a
 * function to the whole settings. The dialog state gets its printer list, test print and texts as
 * callbacks, so the fixture can replace them; its printers are loaded first, then fields are
 * changed and save() returns the finished entry or nothing. Texts are compared word for word in
 * English, French and Vietnamese.
 */
#include <gtest/gtest.h>

#include "application/print_settings/kitchen_printer_dialog_state.h"
#include "application/print_settings/kitchen_printer_edits.h"
#include "application/print_settings/print_template_label.h"
#include "application/print_settings/printer_sharing.h"
#include "application/providers/restaurant_providers.h"
#include "core/pos_settings.h"
#include "core/print_template_choice.h"
#include "hardware/wait_for_task.h"
#include "l10n/app_localizations.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using test::en;
using test::fr;
using test::vi;

KitchenPrinterConfig kitchenEntry(const QString& id, const QString& name, bool enabled = true) {
    KitchenPrinterConfig printer;
    printer.id = id;
    printer.name = name;
    printer.enabled = enabled;
    printer.host = QStringLiteral("10.0.0.") + id;
    return printer;
}

// As long as no list is stored, kitchenPrinterList() makes up one entry with the id "legacy" from
// the single old host. An edit works on that made-up list, and its result is stored as the real
// one.
TEST(KitchenListEdits, TheLegacyEntryIsReplacedByARealListAtTheFirstChange) {
    PosSettings settings;
    settings.kitchenPrinterHost = QStringLiteral("10.0.0.9");
    ASSERT_FALSE(settings.kitchenPrinters.has_value());
    ASSERT_EQ(settings.kitchenPrinterList().size(), 1);
    EXPECT_EQ(settings.kitchenPrinterList().first().id, "legacy");

    // kitchenListEdit returns a function that is then applied to the settings; the inner function
    // receives the effective list, legacy entry included, so the old printer is not lost on the
    // first edit.
    const PosSettings after = kitchenListEdit([](QList<KitchenPrinterConfig> list) {
        return withKitchenPrinterEnabled(std::move(list), QStringLiteral("legacy"), false);
    })(settings);
    ASSERT_TRUE(after.kitchenPrinters.has_value());
    ASSERT_EQ(after.kitchenPrinters->size(), 1);
    EXPECT_FALSE(after.kitchenPrinters->first().enabled);
}

// Ids may occur twice in a stored list. Replace, remove and enable then act on both entries of id
// 1 and leave id 2 alone.
TEST(KitchenListEdits, EditsMatchEveryEntryOfTheId) {
    const QList<KitchenPrinterConfig> list = {kitchenEntry("1", "Hot"), kitchenEntry("2", "Bar"),
                                              kitchenEntry("1", "Hot copy")};
    KitchenPrinterConfig edited = kitchenEntry("1", "Grill");
    const auto replaced = withKitchenPrinterReplaced(list, edited);
    EXPECT_EQ(replaced.at(0).name, "Grill");
    EXPECT_EQ(replaced.at(2).name, "Grill");
    EXPECT_EQ(replaced.at(1).name, "Bar");
    const auto removed = withKitchenPrinterRemoved(list, QStringLiteral("1"));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().name, "Bar");
    // Replacing does not add: id 9 is not in the list, so it comes back unchanged.
    EXPECT_EQ(withKitchenPrinterReplaced(list, kitchenEntry("9", "Gone")), list) << "a vanished id changes nothing";
    const auto toggled = withKitchenPrinterEnabled(list, QStringLiteral("1"), false);
    EXPECT_FALSE(toggled.at(0).enabled);
    EXPECT_FALSE(toggled.at(2).enabled);
    EXPECT_TRUE(toggled.at(1).enabled);
}

TEST(KitchenListEdits, NewPrinterTakesTheLastPaperAndRowsHaveTheirTexts) {
    KitchenPrinterConfig small = kitchenEntry("1", "Hot");
    small.paperSize = PaperSize::k58;
    // The caller passes the number that becomes the id as decimal text; the paper size is copied
    // from the last printer of the list.
    const KitchenPrinterConfig fresh = newKitchenPrinter({small}, 1700000000123456);
    EXPECT_EQ(fresh.id, "1700000000123456");
    EXPECT_EQ(fresh.paperSize, PaperSize::k58);
    EXPECT_EQ(fresh.port, 9100);
    EXPECT_TRUE(fresh.enabled);
    // With no printer to copy from, the paper falls back to K80.
    EXPECT_EQ(newKitchenPrinter({}, 1).paperSize, PaperSize::k80);

    KitchenPrinterConfig unnamed = fresh;
    unnamed.name.clear();
    // The position counts from zero, so an unnamed printer at 1 is titled number 2.
    EXPECT_EQ(kitchenPrinterTitle(en(), unnamed, 1), "Kitchen printer 2");
    EXPECT_EQ(kitchenPrinterTitle(vi(), unnamed, 1), "Máy in bếp 2");
    // No host has been entered for the new printer, so the address part says so while the other
    // parts still appear.
    EXPECT_EQ(kitchenPrinterSubtitle(en(), unnamed), "Not configured   ·   LAN   ·   K58   ·   Copies: 1");
    KitchenPrinterConfig usb = kitchenEntry("3", "Bar");
    usb.transport = PrinterTransport::windows;
    usb.windowsPrinterName = QStringLiteral("XP-58");
    usb.copies = 2;
    usb.description = QStringLiteral("Floor 2");
    // Under the windows transport the printer's name stands in place of the address, although the
    // entry still has a host; the description is added at the end when there is one.
    EXPECT_EQ(kitchenPrinterSubtitle(vi(), usb), "XP-58   ·   USB   ·   K80   ·   Số liên: 2   ·   Floor 2");
    KitchenPrinterConfig lan = kitchenEntry("4", "Grill");
    lan.port = 9101;
    EXPECT_EQ(kitchenPrinterSubtitle(fr(), lan), "10.0.0.4:9101   ·   LAN   ·   K80   ·   Num. copies: 1");
    EXPECT_EQ(kitchenPrinterDeleteQuestion(en(), "Bar"), "Delete kitchen printer \"Bar\"?");
    EXPECT_EQ(kitchenPrinterDeleteQuestion(fr(), "Bar"), "Supprimer l'imprimante de cuisine « Bar » ?");

    KitchenPrinterInfo routed;
    routed.name = QStringLiteral("Bếp nóng");
    routed.productCount = 12;
    // A routed printer without an address still shows its product count.
    EXPECT_EQ(splitKitchenPrinterSubtitle(en(), routed), "IP: (not set)   ·   12 products");
    routed.address = QStringLiteral("192.168.1.31");
    EXPECT_EQ(splitKitchenPrinterSubtitle(vi(), routed), "IP: 192.168.1.31   ·   12 sản phẩm");
}

// The label depends on the paper as much as on the template: standard names its line count on K80,
// is plain "K58" on K58, and becomes the retail invoice on A4.
TEST(TemplateChoiceLabels, LabelsPerPaperAndLanguage) {
    // A choice built without a receipt template stands for the design.
    const PrintTemplateChoice design{};
    const PrintTemplateChoice standard{ReceiptTemplate::standard};
    const PrintTemplateChoice compact{ReceiptTemplate::compact};
    const PrintTemplateChoice large{ReceiptTemplate::large};
    EXPECT_EQ(printTemplateChoiceLabel(en(), PaperSize::k80, standard), "K80-2 lines");
    EXPECT_EQ(printTemplateChoiceLabel(en(), PaperSize::k80, compact), "K80-1 line");
    EXPECT_EQ(printTemplateChoiceLabel(en(), PaperSize::k80, large), "K80-Large font");
    EXPECT_EQ(printTemplateChoiceLabel(vi(), PaperSize::k58, design), "K58-Thiết kế");
    EXPECT_EQ(printTemplateChoiceLabel(en(), PaperSize::k58, standard), "K58");
    EXPECT_EQ(printTemplateChoiceLabel(fr(), PaperSize::a5, large), "A5-Reçu au détail");
    EXPECT_EQ(printTemplateChoiceLabel(vi(), PaperSize::a4, standard), "A4-Hóa đơn bán lẻ");
    // The key joins the paper, the current choice and the offered choices in order, so a change in
    // any of these gives a different key.
    EXPECT_EQ(printTemplateDropdownKey(PaperSize::k80, standard, {design, standard, compact, large}),
              "k80|standard|design,standard,compact,large");
}

class KitchenDialogStateTest : public ::testing::Test {
protected:
    std::unique_ptr<KitchenPrinterDialogState> open(KitchenPrinterConfig entry) {
        KitchenPrinterDialogState::Dependencies deps{
            .loadPrinters = [](QString current) -> QCoro::Task<PrinterList> {
                PrinterList list;
                list.printers = {QStringLiteral("XP-58"), QStringLiteral("XP-80")};
                // An empty name takes the default; a name that is not installed is kept and put
                // first, so opening the dialog does not silently switch printers.
                list.selected = current.isEmpty() ? QStringLiteral("XP-80") : current;
                if (!list.printers.contains(list.selected)) list.printers.prepend(list.selected);
                co_return list;
            },
            .testPrint = [](TestPrintRequest) -> QCoro::Task<QString> { co_return QStringLiteral("Test page sent"); },
            .texts = []() -> const AppLocalizations& { return test::en(); },
        };
        auto state = std::make_unique<KitchenPrinterDialogState>(std::move(deps), std::move(entry));
        testing::waitForTask(state->loadPrinters());
        return state;
    }
};

TEST_F(KitchenDialogStateTest, AddressWithPortAndBadPortsAreSplitAndRead) {
    auto state = open(kitchenEntry("7", "Hot"));
    // The port is typed behind the address; save() must split it into host and port.
    state->_host = QStringLiteral("192.168.1.50:9101");
    const auto saved = state->save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->host, "192.168.1.50");
    EXPECT_EQ(saved->port, 9101);
    EXPECT_EQ(saved->id, "7");

    state->_port = QStringLiteral("abc");
    EXPECT_EQ(state->save()->port, 9100);
    // 70000 is a number but above 65535, the highest TCP port, so like "abc" it falls back to
    // 9100.
    state->_port = QStringLiteral("70000");
    EXPECT_EQ(state->save()->port, 9100);
    state->_name = QStringLiteral("  Grill  ");
    // Copies are held to a maximum: 9 is saved as 4. The blanks around the name are trimmed.
    state->setCopies(9);
    EXPECT_EQ(state->save()->name, "Grill");
    EXPECT_EQ(state->save()->copies, 4);
}

TEST_F(KitchenDialogStateTest, AHostWithASpaceIsRefusedOnlyUnderTheNetwork) {
    auto state = open(kitchenEntry("7", "Hot"));
    state->_host = QStringLiteral("kitchen printer");
    // A refused save returns no entry and leaves the reason in message() for the dialog to show.
    EXPECT_FALSE(state->save());
    EXPECT_EQ(
        state->message(),
        "Kitchen printer IP address \"kitchen printer\" contains invalid characters (only letters, digits, dots and "
        "hyphens are allowed)");
    // The address is not used under this transport, so it no longer blocks saving, yet it is kept
    // as typed in the saved entry.
    state->setTransport(PrinterTransport::windows);
    const auto saved = state->save();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->host, "kitchen printer");
    EXPECT_EQ(saved->transport, PrinterTransport::windows);
}

TEST_F(KitchenDialogStateTest, DefaultPrinterPreselectedAndAMissingOneKeptFirst) {
    auto fresh = open(kitchenEntry("1", ""));
    EXPECT_EQ(fresh->_winPrinter, "XP-80");
    KitchenPrinterConfig gone = kitchenEntry("2", "Old");
    gone.windowsPrinterName = QStringLiteral("Removed printer");
    auto kept = open(gone);
    EXPECT_EQ(kept->_winPrinter, "Removed printer");
    EXPECT_EQ(kept->printers().first(), "Removed printer");
}

// Sharing needs both the network transport and an address that is not blank; the address and
// status texts follow from the same two conditions.
TEST(PrinterSharing, SharedOnlyForANetworkPrinterWithAnAddress) {
    PosSettings settings;
    settings.printerHost = QStringLiteral("192.168.1.40");
    settings.printerPort = 9100;
    PrinterSharingView view = printerSharingView(en(), &settings);
    EXPECT_TRUE(view.shared);
    EXPECT_EQ(view.addressText, "192.168.1.40:9100");
    EXPECT_EQ(view.statusText,
              "The network printer is shared — other machines print by pointing at 192.168.1.40:9100.");

    // Blanks alone count as no address.
    settings.printerHost = QStringLiteral("   ");
    view = printerSharingView(en(), &settings);
    EXPECT_FALSE(view.shared);
    EXPECT_EQ(view.addressText, "No network printer address set");
    EXPECT_EQ(view.statusText, "Sharing is not available yet: set a network (TCP) printer under \"Printer Setting\".");

    settings.printerTransport = PrinterTransport::windows;
    settings.windowsPrinterName = QStringLiteral("XP-80");
    EXPECT_EQ(printerSharingView(en(), &settings).addressText, "USB printer (XP-80)");
    // Without settings the view reads as a USB printer that has not been chosen.
    EXPECT_EQ(printerSharingView(vi(), nullptr).addressText, "Máy in USB (chưa chọn)");
    EXPECT_EQ(printerSharingView(vi(), nullptr).statusText,
              "Chưa dùng chung được: hãy đặt máy in mạng (TCP) ở \"Cài đặt in\".");
}

}  // namespace
}  // namespace vyk
