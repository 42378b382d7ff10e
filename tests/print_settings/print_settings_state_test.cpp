/*
 * Drives a PrintSettingsState over a real SQLite settings file and checks what each choice does to
 * the pending values and to the stored ones. The fixture opens a database in a temporary
 * directory, puts a settings notifier on it, and gives the state fakes for listing printers and
 * test printing, so no hardware is involved. A test stores a starting document, calls makeState,
 * changes fields and compares the state with stored(). The order counts: a document stored after
 * makeState no longer reaches the fields of that state. The texts shown to the user collect in the
 * host.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QTemporaryDir>

#include "application/print_settings/kitchen_printer_edits.h"
#include "application/print_settings/print_settings_state.h"
#include "core/pos_settings_notifier.h"
#include "core/template_bill.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "l10n/app_localizations.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

/// Remembers the snack bars the state asks for.
class SnackRecordingHost : public PrintSettingsHost {
public:
    // Texts are kept in call order, so snacks.last() is the outcome of the newest action.
    void showSnack(const QString& text) override { snacks << text; }
    // Fixed at true, so no test here covers a host that is not shown.
    bool isShown() const override { return true; }
    QStringList snacks;
};

// A template with nothing in it but the paper size, which decides where the design is offered:
// with K58 it appears among the choices for 58 mm paper and is absent from those for 80 mm.
QString designedTemplateXml(const QString& paper) {
    return QStringLiteral("<TemplateBill><PaperSize>%1</PaperSize></TemplateBill>").arg(paper);
}

/// The device settings on a real SQLite file, and a print settings state on them.
class PrintSettingsStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        db::PosDatabase* db = database.get();
        settings =
            std::make_unique<PosSettingsNotifier>([db]() -> QCoro::Task<db::PosDatabase*> { co_return db; }, nullptr);
        // Loads the document before the test body starts, because stored() dereferences the
        // notifier's value without checking it.
        testing::waitForTask(settings->document());
    }

    // Waits until the save has finished, so a makeState on the next line already sees the new
    // document.
    void store(const PosSettings& value) { testing::waitForTask(settings->save(value)); }
    // Returns a copy: a test may edit it freely, and nothing changes until it is passed to store
    // or setStored.
    PosSettings stored() const { return *settings->value(); }

    // Builds a state whose updates go to the real notifier while printers and test prints are
    // faked. With serveTables the provisional bill has its designs too. The callbacks hold a plain
    // pointer to the notifier, so the returned state must not outlive the fixture.
    std::unique_ptr<PrintSettingsState> makeState(bool serveTables = false) {
        PosSettingsNotifier* notifier = settings.get();
        PrintSettingsState::Dependencies deps{
            .updateSettings = [notifier](PosSettingsNotifier::Edit edit) { return notifier->update(std::move(edit)); },
            .loadPrinters = [](QString current) -> QCoro::Task<PrinterList> {
                PrinterList list;
                list.printers = {QStringLiteral("XP-80")};
                // An empty name means that no printer is stored; XP-80 then plays the default
                // printer.
                list.selected = current.isEmpty() ? QStringLiteral("XP-80") : current;
                co_return list;
            },
            .testPrint = [](TestPrintRequest request) -> QCoro::Task<QString> {
                co_return request.fields.host + QLatin1Char('|') + request.fields.port;
            },
            .texts = []() -> const AppLocalizations& { return test::en(); },
        };
        auto state = std::make_unique<PrintSettingsState>(std::move(deps), host, serveTables);
        state->setStored(stored());
        return state;
    }

    bool save(PrintSettingsState& state) { return testing::waitForTask(state.save()); }

    // Runs SQL over a second connection to the same file, past PosDatabase, so a test can break
    // the storage under a live notifier. The ASSERT leaves only this helper when it fails; the
    // calling test goes on.
    void raw(const char* sql) {
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(dir.filePath(QStringLiteral("pos.sqlite")).toUtf8().constData(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(handle);
    }

    // The order of these members matters: they are destroyed from the bottom up, so the notifier
    // goes before the database it points to, and the database before the directory that holds its
    // file.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    std::unique_ptr<PosSettingsNotifier> settings;
    SnackRecordingHost host;
};

// Only the first document fills the fields. The later one differs in paper size and in host, and
// the host was never edited by hand, so the rule protects untouched fields as well as changed
// ones.
TEST_F(PrintSettingsStateTest, PopulatedOnceAndLaterStoresNeverOverwritePendingChoices) {
    PosSettings first;
    first.paperSize = PaperSize::k58;
    first.printerHost = QStringLiteral("10.0.0.7");
    first.printerPort = 9101;
    store(first);
    auto state = makeState();
    EXPECT_TRUE(state->populated());
    EXPECT_EQ(state->paperSize(), PaperSize::k58);
    EXPECT_EQ(state->printerHost(), "10.0.0.7");
    EXPECT_EQ(state->printerPort(), "9101");
    EXPECT_EQ(state->windowsPrinterName(), "XP-80") << "the default printer is taken when none is stored";

    state->setPaperSize(PaperSize::a5);
    // This copy is handed to the state directly and never stored, which imitates a document
    // arriving from elsewhere.
    PosSettings later = stored();
    later.paperSize = PaperSize::k80;
    later.printerHost = QStringLiteral("10.0.0.99");
    state->setStored(later);
    EXPECT_EQ(state->paperSize(), PaperSize::a5);
    EXPECT_EQ(state->printerHost(), "10.0.0.7");
}

// Compact is not offered on 58 mm paper, so the state displays standard there. That is display
// only: the save still writes compact, and the earlier choice is not lost through a change of
// paper.
TEST_F(PrintSettingsStateTest, K58ShowsStandardButSavesTheStoredCompactTemplate) {
    PosSettings value;
    value.receiptTemplate = ReceiptTemplate::compact;
    // With the design switched off, a plain layout is the selected choice, which is what this test
    // is about.
    value.useDesignedInvoice = false;
    value.designedTemplates[QStringLiteral("Invoice")] = designedTemplateXml(QStringLiteral("K58"));
    store(value);
    auto state = makeState();
    EXPECT_EQ(state->templateChoices(false).size(), 3) << "80 mm: no 58 mm design, three layouts";
    EXPECT_EQ(state->selectedTemplateChoice(false), PrintTemplateChoice{ReceiptTemplate::compact});

    state->setPaperSize(PaperSize::k58);
    const QList<PrintTemplateChoice> choices = state->templateChoices(false);
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices.first().isDesign());
    EXPECT_EQ(state->selectedTemplateChoice(false), PrintTemplateChoice{ReceiptTemplate::standard});
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(stored().paperSize, PaperSize::k58);
    EXPECT_EQ(stored().receiptTemplate, ReceiptTemplate::compact);
    EXPECT_EQ(host.snacks.last(), "Print settings saved");
}

// The first argument of chooseTemplate and templateChoices picks the document: true for the
// order's provisional bill, false for the invoice. Choosing a template also turns the preview to
// that document.
TEST_F(PrintSettingsStateTest, SheetPaperDropsTheDesignChoiceAndChoosingMovesThePreview) {
    PosSettings value;
    value.designedTemplates[QStringLiteral("Invoice")] = designedTemplateXml(QStringLiteral("K80"));
    value.designedTemplates[QStringLiteral("Temporary")] = designedTemplateXml(QStringLiteral("K80"));
    store(value);
    auto state = makeState(true);
    EXPECT_TRUE(state->selectedTemplateChoice(false).isDesign());
    EXPECT_TRUE(state->templateChoices(true).first().isDesign()) << "table service: provisional bill designs";

    state->chooseTemplate(true, PrintTemplateChoice{ReceiptTemplate::large});
    EXPECT_TRUE(state->previewShowsOrder());
    EXPECT_FALSE(state->useDesignedOrder());
    EXPECT_EQ(state->orderTemplate(), ReceiptTemplate::large);
    // A choice without a layout stands for the design, hence useDesignedInvoice afterwards.
    state->chooseTemplate(false, PrintTemplateChoice{});
    EXPECT_FALSE(state->previewShowsOrder());
    EXPECT_TRUE(state->useDesignedInvoice());

    // Both documents have a K80 design stored, yet on either sheet size the standard layout is the
    // one choice left.
    for (PaperSize sheet : {PaperSize::a4, PaperSize::a5}) {
        state->setPaperSize(sheet);
        EXPECT_EQ(state->templateChoices(false),
                  QList<PrintTemplateChoice>{PrintTemplateChoice{ReceiptTemplate::standard}});
        EXPECT_EQ(state->templateChoices(true),
                  QList<PrintTemplateChoice>{PrintTemplateChoice{ReceiptTemplate::standard}});
    }
    // The loop ended on A5, so that is the pending paper; the file still has the default K80.
    EXPECT_EQ(state->pending().paperSize, PaperSize::a5);
    EXPECT_EQ(stored().paperSize, PaperSize::k80) << "nothing is stored before Save";
}

// The state took its copy before the two outside changes. Writing that whole copy back would erase
// the new kitchen printer and the template, so a save may alter only the settings it owns in the
// document as it is now.
TEST_F(PrintSettingsStateTest, SaveKeepsWhatChangedElsewhereMeanwhile) {
    store(PosSettings{});
    auto state = makeState();
    state->setPaperSize(PaperSize::k58);
    state->setPrinterHost(QStringLiteral("192.168.1.40"));

    // Another tab adds a kitchen printer and a designed template arrives.
    KitchenPrinterConfig bar;
    bar.id = QStringLiteral("42");
    bar.name = QStringLiteral("Bar");
    testing::waitForTask(settings->update(kitchenListEdit(
        [bar](QList<KitchenPrinterConfig> list) { return withKitchenPrinterAdded(std::move(list), bar); })));
    testing::waitForTask(settings->setDesignedTemplates({}, QStringLiteral("L1"),
                                                        {{QStringLiteral("Invoice"), designedTemplateXml("K58")}}));

    ASSERT_TRUE(save(*state));
    const PosSettings after = stored();
    EXPECT_EQ(after.paperSize, PaperSize::k58);
    EXPECT_EQ(after.printerHost, "192.168.1.40");
    ASSERT_TRUE(after.kitchenPrinters.has_value());
    EXPECT_TRUE(after.kitchenPrinters->contains(bar));
    EXPECT_TRUE(after.designedTemplates.contains(QStringLiteral("Invoice")));
}

// A bad host and a bad port are treated differently. The host stops the whole save, so the A4
// chosen with it is not written either; a port that is no number, too large or zero is replaced by
// 9100 and the save succeeds.
TEST_F(PrintSettingsStateTest, AnInvalidHostBlocksSaveAndBadPortsSaveTheDefault) {
    store(PosSettings{});
    auto state = makeState();
    state->setPrinterHost(QStringLiteral("bad host"));
    state->setPaperSize(PaperSize::a4);
    EXPECT_FALSE(save(*state));
    EXPECT_TRUE(host.snacks.last().startsWith("Printer IP address \"bad host\""));
    EXPECT_EQ(stored().paperSize, PaperSize::k80);

    for (const QString& port : {QStringLiteral("abc"), QStringLiteral("70000"), QStringLiteral("0")}) {
        // Replaces the refused host, which would otherwise block these saves as well.
        state->setPrinterHost(QStringLiteral("printer.local"));
        state->setPrinterPort(port);
        ASSERT_TRUE(save(*state)) << port.toStdString();
        EXPECT_EQ(stored().printerPort, 9100) << port.toStdString();
    }
    // An empty address is accepted; a port typed after it is split off.
    int rewritten = 0;
    // Connected only now, so the count covers just the next save. Host and port both change in it,
    // yet the signal comes once.
    QObject::connect(state.get(), &PrintSettingsState::fieldsRewritten, [&rewritten] { ++rewritten; });
    state->setPrinterHost(QStringLiteral(" 10.1.1.1:8080 "));
    ASSERT_TRUE(save(*state));
    EXPECT_EQ(rewritten, 1);
    EXPECT_EQ(state->printerHost(), "10.1.1.1");
    EXPECT_EQ(state->printerPort(), "8080");
    EXPECT_EQ(stored().printerPort, 8080);
    state->setPrinterHost(QString());
    EXPECT_TRUE(save(*state));
    EXPECT_EQ(stored().printerHost, "");
}

// After a failed write the save returns false and the choices stay pending, so the user can try
// again without entering them anew.
TEST_F(PrintSettingsStateTest, AFailedStoreIsShownAsAnErrorAndKeepsThePendingChoices) {
    store(PosSettings{});
    auto state = makeState();
    state->setPaperSize(PaperSize::a5);
    state->setDiscountAsPercent(true);
    // Dropped only at this point, because store() above still needs the table.
    raw("DROP TABLE app_settings");
    EXPECT_FALSE(save(*state));
    ASSERT_FALSE(host.snacks.isEmpty());
    EXPECT_TRUE(host.snacks.last().startsWith("Error: ")) << host.snacks.last().toStdString();
    // Looks through all the snacks, so a success text shown before the error would be caught too.
    EXPECT_FALSE(host.snacks.join('\n').contains("saved"));
    EXPECT_EQ(state->paperSize(), PaperSize::a5);
    EXPECT_TRUE(state->discountAsPercent());
}

// The test print works on the fields as typed, with no save before it. The port is split off
// first, and the split is also visible in the port field afterwards.
TEST_F(PrintSettingsStateTest, TestPrintUsesTheSplitFields) {
    store(PosSettings{});
    auto state = makeState();
    state->setPrinterHost(QStringLiteral("127.0.0.5:8080"));
    testing::waitForTask(state->printTest());
    EXPECT_EQ(host.snacks.last(), "127.0.0.5|8080");
    EXPECT_EQ(state->printerPort(), "8080");
}

}  // namespace
}  // namespace vyk
