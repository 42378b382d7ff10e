/*
 * Drives the receipt designer screen through its real state object, with settings, session and
 * sending kept in memory. A `DesignerScreenWorld` holds that data, `designerScreenDeps` turns it
 * into the callbacks the state calls, and `open` builds a window and screen around them and runs
 * the load. The tests then act on the state or on the widgets and check that the other side
 * follows. Others save pictures of the screen and its controls in each picture language. What a
 * test changes in the world before `open` shapes the screen that opens next.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "application/receipt_designer/receipt_designer_state.h"
#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "kit_test_support.h"
#include "ui/screens/receipt_designer/designer_canvas.h"
#include "ui/screens/receipt_designer/designer_controls.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"

namespace vyk {
namespace {

/// The device settings and the server the screen's state talks to.
struct DesignerScreenWorld {
    PosSettings settings;
    // Handed out by value on each call, so a change made here is seen the next time the state
    // asks.
    std::optional<Session> session;
    // Read once, when the dependencies are built. Setting it after `open` does not affect the
    // screen already open.
    bool failLoad = false;
    int sent = 0;
};

// The callbacks outlive this call, so they capture a pointer to the world, which must outlive the
// screen. Assigning a new value to the same world keeps that pointer valid.
ReceiptDesignerState::Dependencies designerScreenDeps(DesignerScreenWorld& w) {
    DesignerScreenWorld* world = &w;
    ReceiptDesignerState::Dependencies deps{
        .refreshTemplates = []() -> QCoro::Task<bool> { co_return true; },
        .settings = [world]() -> QCoro::Task<PosSettings> {
            // The state gets its own copy, so its edits reach the world through `saveTemplate` and
            // `setPaperSize` alone.
            PosSettings copy = world->settings;
            co_return copy;
        },
        .currentSettings = [world]() -> std::optional<PosSettings> { return world->settings; },
        .saveTemplate = [world](TemplateType type, TemplateBill bill) -> QCoro::Task<void> {
            // Written into the same settings that `settings` and `currentSettings` return, so a
            // later read sees the saved design.
            world->settings.designedTemplates.insert(templateTypeKey(type), bill.toXml());
            co_return;
        },
        .setPaperSize = [world](PaperSize paper) -> QCoro::Task<void> {
            world->settings.paperSize = paper;
            co_return;
        },
        .session = [world]() { return world->session; },
        .sendReceipt = [world](ThermalReceiptRequest) -> QCoro::Task<std::optional<QString>> {
            ++world->sent;
            co_return std::nullopt;
        },
    };
    // `loadDefault` is replaced for the failing case alone; otherwise it keeps the value
    // `Dependencies` gives it. The throw is what brings the screen to its error picture.
    if (w.failLoad) {
        deps.loadDefault = [](TemplateType, const QString&, const QString&) -> TemplateBill {
            throw TemplateFormatError("Malformed TemplateBill XML: unexpected end");
        };
    }
    return deps;
}

class ReceiptDesignerScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        loadAppFonts();
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        world.session = Session{};
        world.session->locationName = QStringLiteral("Tạp hóa Minh Anh");
        world.settings.printerHost = QStringLiteral("127.0.0.1");
    }
    // The screen goes first, while the log sink it may still write to is installed. The locale is
    // application-wide and tests change it, so it is set back to "vi" for whatever runs next.
    void TearDown() override {
        screen.reset();
        applyAppLocale(QLocale(QStringLiteral("vi")));
        AppLog::reset();
    }

    /// Opens the screen over a page, in `language`; `load` runs the load.
    ReceiptDesignerScreen& open(const QString& language, bool load = true) {
        // Set before the screen is built, so that its texts are made in this language.
        applyAppLocale(QLocale(language));
        // The screen is a child of the window but owned by `screen`. It has to go before the
        // window is replaced, or the old window would delete it and the pointer would delete it
        // again.
        screen.reset();
        window = std::make_unique<QWidget>();
        window->resize(1100, 780);
        QPalette below = window->palette();
        // Gives the page under the screen a colour of its own, so the pictures show what lies
        // behind it.
        below.setColor(QPalette::Window, QColor(0x44, 0x44, 0x44));
        window->setPalette(below);
        window->setAutoFillBackground(true);
        screen.reset(new ReceiptDesignerScreen(
            [this](ReceiptDesignerHost& host) {
                return std::make_unique<ReceiptDesignerState>(designerScreenDeps(world), host);
            },
            [this] { ++closes; }, window.get()));
        // No layout manages the screen, so it is stretched over the window by hand.
        screen->setGeometry(window->rect());
        window->show();
        test::pump();
        // With `load` false `_init` is not run here, which is how the loading picture is taken.
        if (load) {
            auto pending = test::start(test::asDone(screen->state()._init()));
            // This waits for the end of the load, not for its success: the error picture passes
            // through here as well.
            EXPECT_TRUE(test::waitUntil([&] { return pending.finished(); }, 5000));
        }
        test::pump(10);
        return *screen;
    }

    void saveShot(const QString& name, const QString& language) {
        test::pump(10);
        EXPECT_TRUE(test::savePicture(window.get(), QStringLiteral("designer"), name, language));
    }

    // Looks the widget up by object name among the screen's descendants. The result is null when
    // no widget of type `T` has that name, and it is valid only until the next `open`.
    template <typename T>
    T* find(const QString& key) const {
        return screen->findChild<T*>(key);
    }

    DesignerScreenWorld world;
    // Declared before `screen` so that it is destroyed after it; the reverse order would delete
    // the child screen twice.
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ReceiptDesignerScreen> screen;
    int closes = 0;
};

TEST_F(ReceiptDesignerScreenTest, PicturesInEachLanguage) {
    for (const QString& language : test::pictureLanguages()) {
        // The previous language leaves its changes behind, such as the "fnb" group set at the end
        // of the loop, so each pass starts from a fresh world.
        world = DesignerScreenWorld{};
        world.session = Session{};
        world.session->locationName = QStringLiteral("Tạp hóa Minh Anh");
        open(language, false);
        saveShot(QStringLiteral("loading"), language);

        // Must be set before `open`, which builds the dependencies, and cleared again before the
        // next one so that the invoice loads.
        world.failLoad = true;
        open(language);
        saveShot(QStringLiteral("error"), language);
        world.failLoad = false;

        ReceiptDesignerScreen& s = open(language);
        saveShot(QStringLiteral("invoice_k80"), language);

        // A selected line with B, I, U and an alignment pressed.
        s.state()._onLineFocused(QStringLiteral("Title"));
        s.state().toggleBold();
        s.state().toggleItalic();
        s.state().toggleUnderline();
        s.state().setAlignment(QStringLiteral("Right"));
        test::pump(5);
        EXPECT_TRUE(find<DesignerToggle>(QStringLiteral("designer.italic"))->isOn());
        // Alignment is a single choice: pressing Right must leave Left off, whereas bold, italic
        // and underline are switched separately.
        EXPECT_TRUE(find<DesignerToggle>(QStringLiteral("designer.align.Right"))->isOn());
        EXPECT_FALSE(find<DesignerToggle>(QStringLiteral("designer.align.Left"))->isOn());
        saveShot(QStringLiteral("selected_line"), language);

        s.state()._setVisible(QStringLiteral("Note"), false);
        s.state()._setVisible(QStringLiteral("CustomerCode"), false);
        s.state()._setDetailVisible(QStringLiteral("Price"), false);
        test::pump(5);
        // The line was hidden through the state, so this shows that the check box follows the
        // state without being clicked.
        EXPECT_FALSE(find<DesignerStatusCheck>(QStringLiteral("designer.chk.Note"))->isTicked());
        saveShot(QStringLiteral("hidden_lines"), language);

        s.state()._handleSelect(*s.state().secondEntry());
        auto paper = test::start(test::asDone(s.state()._changePaper(QStringLiteral("K58"))));
        EXPECT_TRUE(test::waitUntil([&] { return paper.finished(); }, 5000));
        saveShot(QStringLiteral("order_k58"), language);

        // The group decides what the second entry is: with "fnb" in the session it is the
        // temporary bill. The screen is opened again so that it starts with this session.
        world.session->locationFeatureGroups = QStringList{QStringLiteral("fnb")};
        open(language);
        // `open` destroyed the screen that `s` refers to, so from here the new one is reached
        // through `screen`.
        screen->state()._handleSelect(*screen->state().secondEntry());
        saveShot(QStringLiteral("restaurant_temporary"), language);
        EXPECT_EQ(screen->state().selectedType(), TemplateType::temporary);
    }
}

TEST_F(ReceiptDesignerScreenTest, LabelBoxesWriteBackOnlyWhatIsTyped) {
    ReceiptDesignerScreen& s = open("en");
    // Welcome is a multi-line box and Title a single-line one. A box of another kind makes the
    // cast null, and the assertion below stops the test before it is used.
    auto* welcome = qobject_cast<QPlainTextEdit*>(s.canvas()->labelBox(QStringLiteral("Welcome")));
    auto* title = qobject_cast<QLineEdit*>(s.canvas()->labelBox(QStringLiteral("Title")));
    ASSERT_TRUE(welcome && title);
    // Focus selects the line and its whole text.
    title->setFocus();
    test::pump(5);
    EXPECT_EQ(s.state().selectedLine(), QStringLiteral("Title"));
    EXPECT_EQ(title->selectedText(), title->text());
    // The whole text is selected, so typing replaces it and the line ends up as exactly the typed
    // words.
    test::typeText(title, QStringLiteral("HÓA ĐƠN"));
    EXPECT_EQ(s.state().workingTemplate()->line(QStringLiteral("Title"))->text, QStringLiteral("HÓA ĐƠN"));
    // Selecting a template sets the boxes' texts and writes nothing back.
    s.state()._handleSelect(*s.state().invoiceEntry());
    test::pump(5);
    // The typed title was never saved, so selecting the invoice entry again brings back another
    // text. Box and state must agree on it.
    EXPECT_NE(title->text(), QStringLiteral("HÓA ĐƠN"));
    EXPECT_EQ(s.state().workingTemplate()->line(QStringLiteral("Title"))->text, title->text());
    // A line break typed in Welcome stays in the line's text.
    welcome->setFocus();
    // Emptied first, so the expected text holds just what is typed next, with Return giving the
    // "\n" between the two parts.
    welcome->setPlainText(QString());
    test::typeText(welcome, QStringLiteral("Xin chào"));
    test::press(welcome, Qt::Key_Return);
    test::typeText(welcome, QStringLiteral("quý khách"));
    EXPECT_EQ(s.state().workingTemplate()->line(QStringLiteral("Welcome"))->text,
              QStringLiteral("Xin chào\nquý khách"));
}

TEST_F(ReceiptDesignerScreenTest, KeyboardTogglesChecksAndEscapeCloses) {
    ReceiptDesignerScreen& s = open("en");
    auto* note = find<DesignerStatusCheck>(QStringLiteral("designer.chk.Note"));
    ASSERT_TRUE(note);
    // Compared with its own earlier value, so the test holds whether Note starts visible or
    // hidden.
    const bool before = note->isTicked();
    note->setFocus();
    test::press(note, Qt::Key_Space);
    test::pump(3);
    EXPECT_EQ(s.state().workingTemplate()->isVisible(u"Note"), !before);
    EXPECT_EQ(note->isTicked(), !before);
    // Tab from a label box goes to its check.
    auto* title = s.canvas()->labelBox(QStringLiteral("Title"));
    title->setFocus();
    test::pump(2);
    test::press(title, Qt::Key_Tab);
    test::pump(2);
    EXPECT_EQ(QApplication::focusWidget(), find<DesignerStatusCheck>(QStringLiteral("designer.chk.Title")));
    // Sent to the title box although the focus has moved on to its check. The close callback must
    // run once, not once for each widget the key passes through.
    test::press(title, Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
}

// Places the controls straight on a window, without a screen. `saveShot` needs only `window`, and
// replacing the window on the next pass deletes the controls of the last one.
TEST_F(ReceiptDesignerScreenTest, ControlsShot) {
    for (const QString& language : test::pictureLanguages()) {
        applyAppLocale(QLocale(language));
        window = std::make_unique<QWidget>();
        window->resize(460, 150);
        QPalette dark = window->palette();
        dark.setColor(QPalette::Window, QColor(0x23, 0x23, 0x23));
        window->setPalette(dark);
        window->setAutoFillBackground(true);
        const QString label = pickText(QStringLiteral("Mẫu thiết kế (K80)"), QStringLiteral("Design template (K80)"),
                                       QStringLiteral("Concevoir modèle (K80)"));
        auto* selected = new DesignerTemplateItem(label, true, true, {}, window.get());
        selected->setGeometry(10, 10, 210, 40);
        auto* plain = new DesignerTemplateItem(label, false, false, {}, window.get());
        plain->setGeometry(10, 56, 210, 40);
        int x = 240;
        // Six toggles, 32 pixels apart, at x = 240, 272, 304, 336, 368 and 400, so that on and off
        // states of both text and alignment glyphs are in the picture.
        for (auto [glyph, letter, on] : {std::tuple{DesignerToggle::Glyph::text, "B", true},
                                         std::tuple{DesignerToggle::Glyph::text, "I", false},
                                         std::tuple{DesignerToggle::Glyph::text, "U", true},
                                         std::tuple{DesignerToggle::Glyph::alignLeft, "", false},
                                         std::tuple{DesignerToggle::Glyph::alignCenter, "", true},
                                         std::tuple{DesignerToggle::Glyph::alignRight, "", false}}) {
            auto* toggle = new DesignerToggle(glyph, QLatin1String(letter), {}, window.get());
            toggle->setOn(on);
            toggle->move(x, 14);
            x += 32;
        }
        auto* shown = new DesignerStatusCheck(true, pickText(QStringLiteral("Hiện"), QStringLiteral("Visible"), QStringLiteral("Visible")), {},
                                              window.get());
        // The width comes from the size hint because the label's length changes with the language.
        shown->setGeometry(240, 60, shown->sizeHint().width(), 18);
        auto* hidden = new DesignerStatusCheck(false, pickText(QStringLiteral("Ẩn"), QStringLiteral("Invisible"), QStringLiteral("Invisible")), {},
                                               window.get());
        hidden->setGeometry(330, 60, hidden->sizeHint().width(), 18);
        auto* detail = new DesignerDetailCheck(true, {}, window.get());
        detail->move(240, 100);
        window->show();
        test::pump(5);
        // A tap reports the negation and shows nothing new until the owner says so.
        bool reported = true;
        // The check starts unticked, so a tap must report true, which sets `reported` to false. No
        // call at all, or a call with false, would leave it true and fail the test.
        auto* tapped = new DesignerStatusCheck(false, QStringLiteral("x"), [&](bool v) { reported = !v; }, window.get());
        tapped->setGeometry(400, 100, 40, 18);
        // A child added after its window is shown stays hidden until it is shown itself, and the
        // click needs a visible target.
        tapped->show();
        test::clickAt(tapped);
        EXPECT_FALSE(reported);
        EXPECT_FALSE(tapped->isTicked());
        // Used for the tap alone, so it is taken out of the picture.
        tapped->hide();
        saveShot(QStringLiteral("controls"), language);
    }
}

}  // namespace
}  // namespace vyk
