/*
 * Drives ReceiptDesignerState without a screen, against settings, uploads and a host held in
 * memory, and finally against a local TCP server that captures the printed bytes. designerDeps
 * turns a DesignerWorld into the state's callbacks; the tests change the world and then check what
 * the state wrote back to it. Operations are coroutines, started with designerStart and waited for
 * by pumping the event loop. Two gates can hold up a save or a read of the settings, so that a
 * test can edit in the meantime. The callbacks keep a plain pointer to the world, so it has to
 * outlive the state.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>

#include "application/print_settings/printer_config_ops.h"
#include "application/receipt_designer/designer_rules.h"
#include "application/receipt_designer/designer_sample.h"
#include "application/receipt_designer/receipt_designer_state.h"
#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "domain/errors/maintenance_exception.h"
#include "hardware/printer/designed_receipt_widget.h"
#include "hardware/printer/thermal_raster.h"
#include "support/escpos_decoder.h"
#include "support/tcp_capture_server.h"
#include "support/test_languages.h"
#include "support/event_waits.h"

namespace vyk {
namespace {

/// Runs the event loop until `done` says so (at most five seconds).
bool designerPump(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) vyk::test::processEventsWaiting(5);
    // Asks once more after the loop, so a timeout comes back as false and the caller can assert on
    // it.
    return done();
}

/// A started operation of the state and whether it ended.
struct DesignerRun {
    // On the heap and shared with the wrapping coroutine, which sets it at the end; the struct can
    // therefore be moved while the operation is running.
    std::shared_ptr<bool> done;
    QCoro::Task<void> task;
};

QCoro::Task<void> designerRunToEnd(QCoro::Task<void> inner, std::shared_ptr<bool> done) {
    // The flag is set only after a normal end. If the operation throws, the exception leaves here,
    // the flag stays false and the waiting test fails at its time limit.
    co_await std::move(inner);
    *done = true;
}

// A QCoro task starts running when it is called, so on return the operation has already gone as
// far as its first real wait. The tests for late results rely on this.
DesignerRun designerStart(QCoro::Task<void> task) {
    auto done = std::make_shared<bool>(false);
    return DesignerRun{done, designerRunToEnd(std::move(task), done)};
}

/// Waits until the gate opens; the test opens it when it wants the result.
QCoro::Task<void> designerGate(std::shared_ptr<bool> open) {
    // An open gate is passed without sleeping. The guard ends the wait after 5000 rounds, so a
    // gate that a test leaves shut cannot hold the coroutine forever.
    for (int guard = 0; guard < 5000 && !*open; ++guard) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
}

// Records messages and close requests instead of showing them, so a test can compare the exact
// texts and counts.
class FakeDesignerHost : public ReceiptDesignerHost {
public:
    bool isShown() const override { return shown; }
    bool hasSnackBarHost() const override { return snackHost; }
    void showSnackBar(const QString& text) override { snacks << text; }
    void close() override { ++closes; }
    const AppLocalizations& l10n() const override { return *language; }

    bool shown = true;
    bool snackHost = true;
    QStringList snacks;
    int closes = 0;
    // A pointer, so that a test can switch the language while the state is open.
    const AppLocalizations* language = &test::en();
};

/// The device settings, the server and the printer the state talks to.
struct DesignerWorld {
    PosSettings settings;
    std::optional<Session> session;
    std::vector<std::pair<TemplateType, TemplateBill>> uploads;
    // When set, a save throws an error with this text and records no upload.
    std::optional<QString> saveFailure;
    bool maintenance = false;
    // The papers written to the device, in order. The list tells "not written" apart from "written
    // with the value it already had".
    std::vector<PaperSize> paperWrites;
    std::vector<ThermalReceiptRequest> sent;
    // Both gates start open; a test sets one to false to hold the operation and to true again to
    // let it go on.
    std::shared_ptr<bool> saveGate = std::make_shared<bool>(true);
    std::shared_ptr<bool> settingsGate = std::make_shared<bool>(true);
    int refreshes = 0;
};

ReceiptDesignerState::Dependencies designerDeps(DesignerWorld& w, bool realPrinter = false) {
    // The callbacks see the world through its address, so assigning a fresh DesignerWorld to the
    // same variable also reaches a state that is already open.
    DesignerWorld* world = &w;
    ReceiptDesignerState::Dependencies deps{
        .refreshTemplates = [world]() -> QCoro::Task<bool> {
            ++world->refreshes;
            co_return false;
        },
        .settings = [world]() -> QCoro::Task<PosSettings> {
            // The wait comes before the copy, so the caller gets the settings as they are when the
            // gate opens.
            co_await designerGate(world->settingsGate);
            // A copy: co_return moves from what it is given.
            PosSettings copy = world->settings;
            co_return copy;
        },
        .currentSettings = [world]() -> std::optional<PosSettings> { return world->settings; },
        .saveTemplate = [world](TemplateType type, TemplateBill bill) -> QCoro::Task<void> {
            // The wait and both failures come before the upload is recorded, so a failed save
            // leaves no trace in the world.
            co_await designerGate(world->saveGate);
            if (world->maintenance) throw MaintenanceException(QStringLiteral("Server under maintenance"));
            if (world->saveFailure) throw std::runtime_error(world->saveFailure->toStdString());
            world->uploads.emplace_back(type, bill);
            // Also stored in the settings under the key of its type, so a later read finds the
            // template as saved.
            world->settings.designedTemplates.insert(templateTypeKey(type), bill.toXml());
        },
        .setPaperSize = [world](PaperSize paper) -> QCoro::Task<void> {
            world->paperWrites.push_back(paper);
            world->settings.paperSize = paper;
            co_return;
        },
        .session = [world]() { return world->session; },
        .params = []() -> std::optional<SystemParams> { return std::nullopt; },
        .clock = []() { return *DateTime::local(2026, 12, 15, 9, 30); },
    };
    // With a real printer the callback is left as the struct has it, and the receipt goes over TCP
    // to the configured host and port.
    if (!realPrinter) {
        deps.sendReceipt = [world](ThermalReceiptRequest request) -> QCoro::Task<std::optional<QString>> {
            world->sent.push_back(request);
            // No text means no error, which the state reports as a test print that was sent.
            co_return std::nullopt;
        };
    }
    return deps;
}

Session designerSession(bool restaurant) {
    Session s;
    s.locationId = QStringLiteral("L1");
    s.locationName = QStringLiteral("Tạp hóa Minh Anh");
    s.fullName = QStringLiteral("Minh Anh");
    // This feature group is what makes the session a restaurant; without it the state treats the
    // store as a shop.
    if (restaurant) s.locationFeatureGroups = QStringList{QStringLiteral("fnb")};
    return s;
}

class ReceiptDesignerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fonts, number format and log are global and have to be in place before a state is opened
        // and its preview drawn.
        loadAppFonts();
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        world.session = designerSession(false);
    }
    void TearDown() override {
        // The state goes first, while the log it may write to is still installed.
        state.reset();
        AppLog::reset();
    }

    // Opens a new state and runs its loading to the end. The former state is destroyed, so a
    // reference from an earlier call must not be used afterwards.
    ReceiptDesignerState& open(bool realPrinter = false) {
        state = std::make_unique<ReceiptDesignerState>(designerDeps(world, realPrinter), host);
        run(state->_init());
        return *state;
    }
    void run(QCoro::Task<void> task) {
        DesignerRun running = designerStart(std::move(task));
        // A fatal assertion in a helper leaves just the helper: the test is marked as failed but
        // goes on after the call.
        ASSERT_TRUE(designerPump([&] { return *running.done; }));
    }
    void saveTemplateOf(TemplateType type, const QString& paper) {
        TemplateBill bill = loadDefaultTemplate(type, paper, QStringLiteral("en"));
        bill.paperSize = paper;
        // Stored through designerSaveBill, the form that a real save produces, so loading meets
        // the same XML.
        world.settings.designedTemplates.insert(templateTypeKey(type), designerSaveBill(bill).toXml());
    }

    DesignerWorld world;
    FakeDesignerHost host;
    // Declared after the world and the host it works with, so it is destroyed before them.
    std::unique_ptr<ReceiptDesignerState> state;
};

TEST_F(ReceiptDesignerStateTest, LoadsTwoDefaultsWithTheStoreName) {
    ReceiptDesignerState& s = open();
    EXPECT_EQ(world.refreshes, 1);
    EXPECT_FALSE(s.loading());
    EXPECT_EQ(s.secondType(), TemplateType::order);
    ASSERT_TRUE(s.invoiceEntry() && s.secondEntry());
    // Nothing is stored yet, so both entries come from the default templates and carry no tick.
    EXPECT_FALSE(s.invoiceEntry()->saved);
    EXPECT_FALSE(s.secondEntry()->saved);
    EXPECT_EQ(s.invoiceEntry()->bill.paperSize, QStringLiteral("K80"));
    EXPECT_EQ(s.templateItemLabel(*s.secondEntry()), QStringLiteral("Design template (K80)"));
    ASSERT_TRUE(s.workingTemplate());
    EXPECT_EQ(s.selectedType(), TemplateType::invoice);
    // The store's name from the session takes the place of the text in the default template.
    EXPECT_EQ(s.workingTemplate()->line(QStringLiteral("LocationName"))->text, QStringLiteral("Tạp hóa Minh Anh"));
    EXPECT_FALSE(s.workingTemplate()->isVisible(u"TableName"));  // a shop's invoice
    EXPECT_TRUE(s.lineNames().contains(QStringLiteral("Footer")));

    world.session = designerSession(true);
    // The session had to be changed before this call, since the second type follows from it: order
    // for a shop, temporary for a restaurant. From here on s refers to a destroyed state.
    ReceiptDesignerState& restaurant = open();
    EXPECT_EQ(restaurant.secondType(), TemplateType::temporary);
    EXPECT_EQ(restaurant.secondEntry()->type, TemplateType::temporary);
}

TEST_F(ReceiptDesignerStateTest, LoadFailureShowsTheError) {
    world.settings.designedTemplates.clear();
    state = std::make_unique<ReceiptDesignerState>(designerDeps(world), host);
    ReceiptDesignerState::Dependencies deps = designerDeps(world);
    // No template is stored, so loading has to ask for a default and meets this error.
    deps.loadDefault = [](TemplateType, const QString&, const QString&) -> TemplateBill {
        throw TemplateFormatError("asset missing");
    };
    state = std::make_unique<ReceiptDesignerState>(std::move(deps), host);
    // The task ends normally: the state catches the error, stops loading and keeps the text for
    // display.
    run(state->_init());
    EXPECT_FALSE(state->loading());
    EXPECT_EQ(state->loadError(), QStringLiteral("asset missing"));
    EXPECT_FALSE(state->workingTemplate());
}

TEST_F(ReceiptDesignerStateTest, PaperRoundTripBetweenSavedAndDefault) {
    saveTemplateOf(TemplateType::invoice, QStringLiteral("K80"));
    ReceiptDesignerState& s = open();
    EXPECT_TRUE(s.invoiceEntry()->saved);
    s.setLineText(QStringLiteral("Welcome"), QStringLiteral("edited"));
    // Just K80 has been saved, so K58 is filled from the default and its entry has no tick.
    run(s._changePaper(QStringLiteral("K58")));
    // An edit before the change began is dropped with it.
    EXPECT_EQ(s.workingTemplate()->paperSize, QStringLiteral("K58"));
    EXPECT_FALSE(s.invoiceEntry()->saved);
    run(s._changePaper(QStringLiteral("K80")));
    EXPECT_TRUE(s.invoiceEntry()->saved);
    // The way back reads the stored K80 template again instead of an earlier working copy, so the
    // edit made before the first change is gone.
    EXPECT_NE(s.workingTemplate()->line(QStringLiteral("Welcome"))->text, QStringLiteral("edited"));
}

TEST_F(ReceiptDesignerStateTest, LineEditsAndToolbar) {
    ReceiptDesignerState& s = open();
    // Nothing selected: only the remembered size changes.
    const TemplateBill before = *s.workingTemplate();
    s.toggleBold();
    s.setAlignment(QStringLiteral("Right"));
    s.setFontSize(12);
    EXPECT_EQ(*s.workingTemplate(), before);
    EXPECT_EQ(s.rememberedFontSize(), 12);

    // Gives the line a size that the toolbar does not offer. It is put in through _updateLine, and
    // the toolbar then falls back to the remembered 12.
    TemplateLine odd = *s.workingTemplate()->line(QStringLiteral("Note"));
    odd.fontSize = 13;
    s._updateLine(QStringLiteral("Note"), [odd](TemplateLine) { return odd; });
    s._onLineFocused(QStringLiteral("Note"));
    EXPECT_EQ(s.fontSizeValue(), 12);  // 13 is not listed
    // With a line focused, the toolbar now changes that line and not just the remembered size.
    s.setFontSize(14);
    s.toggleItalic();
    s.toggleUnderline();
    s.setAlignment(QStringLiteral("Center"));
    const TemplateLine note = *s.workingTemplate()->line(QStringLiteral("Note"));
    EXPECT_EQ(note.fontSize, 14);
    EXPECT_TRUE(note.italic);
    EXPECT_TRUE(note.underline);
    EXPECT_EQ(note.horizontalAlignment, QStringLiteral("Center"));

    // Hiding an item column also sets the number of lines per item again, and the expectation asks
    // the rule itself instead of fixing a number.
    s._setDetailVisible(QStringLiteral("Price"), false);
    EXPECT_EQ(s.workingTemplate()->numberLine, numberLineRule(*s.workingTemplate()).lines);
    s._setVisible(QStringLiteral("Note"), false);
    EXPECT_FALSE(s.workingTemplate()->isVisible(u"Note"));
    s._close();
    EXPECT_EQ(host.closes, 1);
}

TEST_F(ReceiptDesignerStateTest, SaveSwitchesThePaperAndTicksTheItem) {
    struct Case {
        PaperSize device;
        const char* paper;
        // The papers the save is expected to write to the device.
        std::vector<PaperSize> writes;
    };
    const Case cases[] = {
        {PaperSize::k80, "K58", {PaperSize::k58}},
        {PaperSize::a4, "K80", {PaperSize::k80}},
        {PaperSize::a4, "K58", {PaperSize::k58}},
    };
    for (const Case& c : cases) {
        // A fresh world per round, so that one upload and one list of paper writes belong to this
        // case alone.
        world = DesignerWorld{};
        world.session = designerSession(false);
        world.settings.paperSize = c.device;
        host.snacks.clear();
        ReceiptDesignerState& s = open();
        // A state without saved templates opens on K80, also when the device is set to A4, so just
        // the other paper needs a change.
        if (QLatin1String(c.paper) != u"K80") run(s._changePaper(QLatin1String(c.paper)));
        s.setLineText(QStringLiteral("Welcome"), QStringLiteral("Chào mừng"));
        run(s._save());
        ASSERT_EQ(world.uploads.size(), 1u) << c.paper;
        EXPECT_EQ(world.uploads[0].second.paperSize, QLatin1String(c.paper));
        // The device follows the paper of the saved template. In these cases the two differ, so
        // exactly one write is expected.
        EXPECT_EQ(world.paperWrites, c.writes) << c.paper;
        EXPECT_TRUE(s.invoiceEntry()->saved);
        EXPECT_FALSE(s.saving());
        EXPECT_EQ(s.workingTemplate()->line(QStringLiteral("Welcome"))->text, QStringLiteral("Chào mừng"));
        EXPECT_EQ(host.snacks, QStringList{QStringLiteral("Invoice template saved")});
    }
}

TEST_F(ReceiptDesignerStateTest, SaveFailuresLeaveEverythingAsItWas) {
    struct Case {
        bool maintenance;
        const char* expected;
    };
    const Case cases[] = {{false, "Save error: no session"}, {true, "Server under maintenance"}};
    for (const Case& c : cases) {
        // Set for both rounds; the fake checks maintenance first, so the second round throws the
        // other exception.
        world.saveFailure = QStringLiteral("no session");
        world.maintenance = c.maintenance;
        host.snacks.clear();
        ReceiptDesignerState& s = open();
        s.setLineText(QStringLiteral("Welcome"), QStringLiteral("kept"));
        run(s._save());
        // Ordinary errors get the "Save error: " prefix, while a maintenance message is shown as
        // it came.
        EXPECT_EQ(host.snacks, QStringList{QLatin1String(c.expected)});
        // The paper is not switched for a template that could not be saved, and the user's text
        // stays in the working copy.
        EXPECT_TRUE(world.paperWrites.empty());
        EXPECT_FALSE(s.invoiceEntry()->saved);
        EXPECT_EQ(s.workingTemplate()->line(QStringLiteral("Welcome"))->text, QStringLiteral("kept"));
        EXPECT_FALSE(s.saving());
    }
}

TEST_F(ReceiptDesignerStateTest, TestPrintNeedsAPrinterAndUsesTheTemplatePaper) {
    world.settings.printerHost.clear();
    ReceiptDesignerState& s = open();
    run(s._printTest());
    // Without a host the print stops before anything is sent, and the message is the usual one for
    // a printer that is not set up.
    EXPECT_TRUE(world.sent.empty());
    ASSERT_EQ(host.snacks.size(), 1);
    EXPECT_EQ(host.snacks[0], notConfiguredMessage(PrinterTransport::tcp, &test::en()));

    world.settings.printerHost = QStringLiteral("127.0.0.1");
    world.settings.paperSize = PaperSize::a4;
    run(s._changePaper(QStringLiteral("K58")));
    run(s._printTest());
    ASSERT_EQ(world.sent.size(), 1u);
    const ThermalReceiptRequest& r = world.sent[0];
    // The request carries its own copy of the settings with the paper of the template: K58 here,
    // while the device stays on A4.
    EXPECT_EQ(r.settings.paperSize, PaperSize::k58);
    EXPECT_EQ(world.settings.paperSize, PaperSize::a4);  // the device keeps its paper
    // The test print names the signed-in user, unlike the preview, which shows the sample cashier.
    EXPECT_EQ(r.document.invoiceFullName, QStringLiteral("Minh Anh"));
    EXPECT_EQ(r.customerCategoryName, QStringLiteral("VIP"));
    EXPECT_EQ(r.storeName, QStringLiteral("Tạp hóa Minh Anh"));
    EXPECT_FALSE(r.openDrawer);
    EXPECT_EQ(r.templateType, TemplateType::invoice);
    ASSERT_TRUE(r.designedTemplate);
    EXPECT_EQ(host.snacks.last(), QStringLiteral("Test print sent"));
}

// A result that arrives after the user went on must not throw the user's work away.
TEST_F(ReceiptDesignerStateTest, LateSaveKeepsLaterEditsAndFillsItsOwnSlot) {
    ReceiptDesignerState& s = open();
    *world.saveGate = false;
    // The save has started and is held at the gate, with the invoice as the template to upload.
    DesignerRun saving = designerStart(s._save());
    // Meanwhile the user switches to the order template and edits it.
    s._handleSelect(*s.secondEntry());
    s.setLineText(QStringLiteral("Welcome"), QStringLiteral("order edit"));
    *world.saveGate = true;
    ASSERT_TRUE(designerPump([&] { return *saving.done; }));
    ASSERT_EQ(world.uploads.size(), 1u);
    // The type comes from the moment the save began, not from the selection at the time it ended.
    EXPECT_EQ(world.uploads[0].first, TemplateType::invoice);
    EXPECT_TRUE(s.invoiceEntry()->saved);  // the tick on its own item
    EXPECT_EQ(s.invoiceEntry()->type, TemplateType::invoice);
    EXPECT_FALSE(s.secondEntry()->saved);
    // The late result ticks the invoice entry but must not pull the selection back or replace the
    // template being edited.
    EXPECT_EQ(s.selectedType(), TemplateType::order);
    EXPECT_EQ(s.workingTemplate()->line(QStringLiteral("Welcome"))->text, QStringLiteral("order edit"));
}

TEST_F(ReceiptDesignerStateTest, LatePaperChangeKeepsEdits) {
    ReceiptDesignerState& s = open();
    *world.settingsGate = false;
    DesignerRun changing = designerStart(s._changePaper(QStringLiteral("K58")));
    // This edit comes while the change is waiting for the settings, unlike in the round-trip test,
    // where it came before the change.
    s.setLineText(QStringLiteral("Footer"), QStringLiteral("typed meanwhile"));
    *world.settingsGate = true;
    ASSERT_TRUE(designerPump([&] { return *changing.done; }));
    // The edited copy stays on K80 because it was changed in the meantime. The entry in the list
    // does get the K58 template, as the last check shows.
    EXPECT_EQ(s.workingTemplate()->paperSize, QStringLiteral("K80"));
    EXPECT_EQ(s.workingTemplate()->line(QStringLiteral("Footer"))->text, QStringLiteral("typed meanwhile"));
    EXPECT_EQ(s.invoiceEntry()->bill.paperSize, QStringLiteral("K58"));
}

TEST_F(ReceiptDesignerStateTest, PreviewRebuildsOnlyWhenItsInputsChange) {
    ReceiptDesignerState& s = open();
    // The picture is as wide as the print head in dots: 576 for K80 and 384 for K58.
    EXPECT_EQ(s.previewImage().width(), 576);
    EXPECT_EQ(s.previewBuilds(), 1);
    // The focus is no input of the picture, so asking for it again returns the one already built.
    s._onLineFocused(QStringLiteral("Welcome"));
    s.previewImage();
    EXPECT_EQ(s.previewBuilds(), 1);
    s.setLineText(QStringLiteral("Welcome"), QStringLiteral("Xin chào"));
    s.previewImage();
    EXPECT_EQ(s.previewBuilds(), 2);
    // Changed directly in the world, with no call to the state: previewImage has to look at the
    // current settings each time it is asked.
    world.settings.discountAsPercent = true;
    s.previewImage();
    EXPECT_EQ(s.previewBuilds(), 3);
    host.language = &test::vi();
    s.previewImage();
    EXPECT_EQ(s.previewBuilds(), 4);
    run(s._changePaper(QStringLiteral("K58")));
    EXPECT_EQ(s.previewImage().width(), 384);
}

// The preview and the test print show what a save stores: the XML writer
// folds a line break into a blank, so both fold it too.
TEST_F(ReceiptDesignerStateTest, PreviewAndTestPrintShowTheStoredForm) {
    // Without a host the test print would stop before sending and there would be no request to
    // look at.
    world.settings.printerHost = QStringLiteral("127.0.0.1");
    ReceiptDesignerState& s = open();
    s.setLineText(QStringLiteral("Footer"), QStringLiteral("Cảm ơn\nHẹn gặp lại"));
    run(s._printTest());
    ASSERT_EQ(world.sent.size(), 1u) << host.snacks.join(u'|').toStdString();
    EXPECT_EQ(world.sent[0].designedTemplate->line(QStringLiteral("Footer"))->text,
              QStringLiteral("Cảm ơn Hẹn gặp lại"));
    const QImage folded = s.previewImage();
    s.setLineText(QStringLiteral("Footer"), QStringLiteral("Cảm ơn Hẹn gặp lại"));
    // The text with a break and the text already folded give the same picture, so the preview does
    // not promise a break that a save would lose.
    EXPECT_TRUE(s.previewImage() == folded);
}

/// Only what the preview does not replace: labels, styles, alignments.
TemplateBill printEqualsPreviewTemplate(const QString& paper, const QString& align, bool bold, bool italic,
                                        bool underline, const QString& family) {
    TemplateBill bill = designerSaveBill(loadDefaultTemplate(TemplateType::invoice, paper, QStringLiteral("en")));
    bill.paperSize = paper;
    bill.fontFamily = family;
    const QStringList labels{"Welcome", "LocationName", "Title", "Footer"};
    return bill.mapLines([&](TemplateLine line) {
        // Lines outside the four labels are hidden, because the preview fills values with
        // placeholders while the print uses sample data, and the two pictures would then differ.
        line.visible = labels.contains(line.name);
        if (line.visible) {
            line.text = line.name + QStringLiteral(" Tạp hóa Minh Anh kính chào quý khách");
            line.horizontalAlignment = align;
            line.bold = bold;
            line.italic = italic;
            line.underline = underline;
            // The half point checks that a fractional size comes out the same on both ways.
            line.fontSize = line.name == u"Title" ? 12.5 : 14;
        }
        return line;
    });
}

TEST_F(ReceiptDesignerStateTest, TestPrintEqualsThePreviewBitForBit) {
    test::TcpCaptureServer printer;
    world.settings.printerHost = QStringLiteral("127.0.0.1");
    world.settings.printerPort = printer.port();
    struct Case {
        const char* paper;
        const char* align;
        bool bold, italic, underline;
        const char* family;
    };
    const Case cases[] = {
        {"K80", "Left", false, false, false, "Segoe UI"},
        {"K80", "Stretch", true, true, true, "Times New Roman"},
        {"K58", "Center", true, false, true, "Courier New"},
        {"K58", "Right", false, true, false, "Tahoma"},
    };
    ReceiptDesignerState& s = open(true);
    // Counts over the whole test, because the server keeps its earlier jobs; the last one belongs
    // to the print just made.
    int jobs = 0;
    for (const Case& c : cases) {
        const TemplateBill bill = printEqualsPreviewTemplate(QLatin1String(c.paper), QLatin1String(c.align), c.bold,
                                                             c.italic, c.underline, QLatin1String(c.family));
        // Makes the hand-built template the working copy directly, without storing or loading it.
        s._handleSelect(DesignerEntry{TemplateType::invoice, bill, false});
        // A focused line must leave no mark in the picture, or the comparison below would fail.
        s._onLineFocused(QStringLiteral("Title"));
        const int width = bill.isK58() ? 384 : 576;
        // Both pictures go through imageToRaster with the same width, so they are compared as the
        // same kind of printer dots.
        const ThermalRaster preview = imageToRaster(s.previewImage(), width);
        run(s._printTest());
        ASSERT_TRUE(printer.waitForJobs(++jobs)) << c.align;
        // Turns the captured ESC/POS bytes back into a picture, so the check covers the whole way
        // to the printer.
        const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().last());
        test::saveReceiptPng(decoded.raster, QStringLiteral("designer/print_test_%1_%2").arg(c.paper, c.align));
        const ThermalRaster printed = imageToRaster(decoded.raster, width);
        // The height is compared on its own first, because two numbers tell more about a failure
        // than rasters that differ.
        EXPECT_EQ(printed.heightLines, preview.heightLines) << c.paper << c.align;
        EXPECT_TRUE(printed.raster == preview.raster) << c.paper << c.align;
    }

    // The defaults print as their own inputs lay out with preview off.
    open(true);
    // Goes through state and not s: opening again has replaced the object that s referred to.
    run(state->_printTest());
    ASSERT_TRUE(printer.waitForJobs(++jobs));
    const test::DecodedEscPos decoded = test::decodeEscPos(printer.jobs().last());
    test::saveReceiptPng(decoded.raster, QStringLiteral("designer/print_test_defaults_k80"));
    // Built from the same settings and the stored form of the template, as the test print does, to
    // get the inputs for the expected picture.
    const ThermalReceiptRequest request =
        state->testPrintRequest(world.settings, designerStoredForm(*state->workingTemplate()));
    // The default template contains values, so its print cannot be compared with the preview's
    // placeholders. The widget is laid out directly from the request's own document instead,
    // without address, phone or hotline, since the session of this test sets none.
    const DesignedReceiptWidget expected(DesignedReceiptParams{.bill = *request.designedTemplate,
                                                               .document = request.document,
                                                               .width = 576,
                                                               .storeAddress = std::nullopt,
                                                               .storePhone = std::nullopt,
                                                               .hotline = std::nullopt,
                                                               .l = request.l,
                                                               .customerCategoryName = QStringLiteral("VIP")});
    EXPECT_TRUE(imageToRaster(decoded.raster, 576).raster == renderLayoutToRaster(expected, 576).raster);
}

}  // namespace
}  // namespace vyk
