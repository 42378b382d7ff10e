// The invoice preview on the settings page: beside the cards from 1360 wide,
// else behind "Preview invoice" in a dialog that keys open and close; the
// pictures under build/<preset>/screens/settings/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/settings/settings_invoice_preview.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "ui/screens/settings/settings_preview_view.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Fixes the folder so callers give only a name and a language; the result is passed on for the
// test to check.
bool saveSettingsPreviewPicture(QWidget* widget, const QString& name, const QString& language) {
    return test::saveWindowIn(widget, QStringLiteral("settings"), name, language);
}

// Runs the whole settings screen on a real SQLite file in a temporary folder. A test stores a
// document, signs in and then opens the screen, in that order, so that the screen starts from
// both.
class SettingsPreviewScreenTest : public ::testing::Test {
protected:
    // The database override has to be in place before the container's first read. Waiting for the
    // document means a screen opened later finds loaded settings.
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        std::vector<Override> overrides{databaseProvider.overrideWithValue(database)};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(posSettingsProvider).start();
        testing::waitForTask(container->read(posSettingsProvider).document());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.resize(1360, 820);
        window.show();
    }
    void TearDown() override {
        // The screen holds a reference to the container, so it goes first. Deleting it also takes
        // it out of the window, which would otherwise delete it after the container is gone.
        delete std::exchange(shown, nullptr);
        container.reset();
    }

    // Starts from a default PosSettings and replaces the whole document, so nothing from an
    // earlier call survives.
    void storePaper(PaperSize paper, const QString& language = QStringLiteral("vi")) {
        PosSettings value;
        value.localeCode = language;
        value.storeName = QStringLiteral("Quán Phở Sài Gòn");
        value.storeAddress = QStringLiteral("12 Lý Thường Kiệt, Hà Nội");
        value.storePhone = QStringLiteral("0901 234 567");
        value.paperSize = paper;
        testing::waitForTask(container->read(posSettingsProvider).save(value));
    }
    // The location has the same name as the stored store, so the expected preview key does not
    // depend on which of the two supplies it.
    void signIn() {
        Session session;
        session.accountId = QStringLiteral("A-1");
        session.locationId = QStringLiteral("L-1");
        session.locationName = QStringLiteral("Quán Phở Sài Gòn");
        session.locationHotline = QStringLiteral("1900 6868");
        session.role = UserRole::admin;
        container->read(sessionProvider).set(session);
    }
    SettingsScreen* open() {
        auto* screen = new SettingsScreen(*container, std::nullopt, SettingsScreen::Navigation{[] {}, [](const QString&) {}});
        // Swaps in the new screen and deletes the one before it, so the window holds one screen at
        // a time; the first call deletes null, which does nothing.
        delete std::exchange(shown, screen);
        window.layout()->addWidget(screen);
        pump(10);
        return screen;
    }
    // Both conditions are needed: before the first painting starts, painting() is already false
    // but there are no pages.
    bool waitPages(SettingsScreen* screen) {
        return test::waitUntil(
            [&] { return !screen->invoicePreview().painting() && !screen->invoicePreview().pages().isEmpty(); },
            20000);
    }
    // Null when no overlay is open, which is how the tests see that the dialog has closed.
    QWidget* dialog() { return V1OverlayStack::of(&window)->top(); }

    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the database in it has been let go.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* shown = nullptr;
};

TEST_F(SettingsPreviewScreenTest, SideByWidthAndPaperElseTheButton) {
    test::LanguageScope language(QStringLiteral("en"));
    storePaper(PaperSize::a4);
    signIn();
    struct Case {
        int width;
        PaperSize paper;
        bool side;
        bool button;
    };
    // One screen serves all the cases. The paper is changed in its state without a save, so the
    // layout has to follow the held value as well as the window's width.
    SettingsScreen* screen = open();
    // 1360 and 1359 pin the threshold for A4. The k80 and k58 papers get neither the preview nor
    // the button, even at 1600.
    for (const Case& c : {Case{1360, PaperSize::a4, true, false}, Case{1359, PaperSize::a4, false, true},
                          Case{1600, PaperSize::k80, false, false}, Case{1000, PaperSize::k58, false, false},
                          Case{1400, PaperSize::a5, true, false}, Case{900, PaperSize::a5, false, true}}) {
        window.resize(c.width, 820);
        screen->state().setPaperSize(c.paper);
        pump();
        EXPECT_EQ(screen->sidePreview()->isVisible(), c.side) << c.width;
        EXPECT_EQ(screen->previewButton()->isVisible(), c.button) << c.width;
        if (c.side) {
            // The minimum below is reckoned from 1360 for the 1400 case too, so there it is a
            // looser bound.
            EXPECT_EQ(screen->sidePreview()->formatLabel()->text(), c.paper == PaperSize::a4 ? "A4" : "A5");
            // The rail (and its divider), the 720 column, the preview's divider.
            EXPECT_GE(screen->sidePreview()->width(), 1360 - (SettingsNavRail::kWidth + 1) - 720 - 1 - 2)
                << "the rest beside a 720 column";
        }
    }
}

TEST_F(SettingsPreviewScreenTest, TypingAStoreNameReachesTheSidePreview) {
    test::LanguageScope language(QStringLiteral("en"));
    storePaper(PaperSize::a4);
    signIn();
    SettingsScreen* screen = open();
    ASSERT_TRUE(waitPages(screen));
    // The key joins the printed details with "|", beginning with name and address, so its start
    // shows which name the pages were made for.
    const QString before = screen->invoicePreview().key();
    EXPECT_TRUE(before.startsWith(QStringLiteral("Quán Phở Sài Gòn|12 Lý Thường Kiệt")));
    // With the old text selected, the first typed letter replaces it; without this the new name
    // would be added to the old one.
    screen->field(SettingsField::storeName)->lineEdit()->selectAll();
    test::typeText(screen->field(SettingsField::storeName)->lineEdit(), QStringLiteral("Bún Chả"));
    ASSERT_TRUE(waitPages(screen));
    EXPECT_TRUE(screen->invoicePreview().key().startsWith(QStringLiteral("Bún Chả|"))) << "the held name, unsaved";
    EXPECT_EQ(screen->sidePreview()->pages()->pageCount(), 1);
    EXPECT_LE(screen->sidePreview()->pages()->pageWidth(), kSettingsPreviewPageWidth);
}

TEST_F(SettingsPreviewScreenTest, DialogOpensByKeysAndClosesByEscapeOrItsButton) {
    test::LanguageScope language(QStringLiteral("en"));
    storePaper(PaperSize::a5);
    signIn();
    // Below 1360 with A5 paper the side preview is hidden and the button is shown, which the rest
    // of the test relies on.
    window.resize(1200, 820);
    SettingsScreen* screen = open();
    V1Button* button = screen->previewButton();
    ASSERT_TRUE(button->isVisible());
    button->setFocus();
    test::press(button, Qt::Key_Return);
    pump();
    ASSERT_NE(dialog(), nullptr);
    auto* title = dialog()->findChild<QLabel*>(QStringLiteral("settingsPreviewTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Preview invoice");
    // The dialog has its own viewer, but its pages come from the screen's invoice preview. That is
    // why the wait is on the screen, with a pump afterwards for the viewer to take them over.
    auto* viewer = dialog()->findChild<SettingsPreviewViewer*>();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->formatLabel()->text(), "A5");
    ASSERT_TRUE(waitPages(screen));
    pump();
    EXPECT_EQ(viewer->pages()->pageCount(), 1);
    // The dialog has to be an overlay inside the window. Were it a window of its own, panel would
    // be null and the test would stop at the next check.
    QWidget* panel = viewer->window() == &window ? viewer->parentWidget() : nullptr;
    ASSERT_NE(panel, nullptr);
    // A widget's geometry is relative to its parent, so the corner is mapped to the window first.
    // In a 1200 by 820 window the panel starts at 32, 32 and measures 1136 by 756.
    const QRect inWindow(panel->mapTo(&window, QPoint(0, 0)), panel->size());
    EXPECT_EQ(inWindow, window.rect().adjusted(32, 32, -32, -32)) << "32 from every edge";
    auto* close = dialog()->findChild<V1Button*>(QStringLiteral("settingsPreviewClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), "Close");

    // The key goes to the widget with focus, as a real key press would, and to the dialog itself
    // when nothing has focus.
    test::press(QApplication::focusWidget() ? QApplication::focusWidget() : dialog(), Qt::Key_Escape);
    pump();
    EXPECT_EQ(dialog(), nullptr) << "Escape closes";

    // Opened again from code this time, which also shows that closing with Escape leaves the
    // preview ready for another opening.
    screen->openPreview();
    pump();
    ASSERT_NE(dialog(), nullptr);
    dialog()->findChild<V1Button*>(QStringLiteral("settingsPreviewClose"))->click();
    pump();
    EXPECT_EQ(dialog(), nullptr) << "the close button closes";
    EXPECT_FALSE(screen->state().dirty()) << "looking is no edit";
}

TEST_F(SettingsPreviewScreenTest, Pictures) {
    for (const QString& lang : test::pictureLanguages()) {
        storePaper(PaperSize::a4, lang);  // the stored language is the one drawn
        test::LanguageScope language(lang);
        signIn();
        window.resize(1440, 860);
        SettingsScreen* screen = open();
        screen->jumpTo(2);
        ASSERT_TRUE(waitPages(screen));
        EXPECT_TRUE(saveSettingsPreviewPicture(screen, QStringLiteral("wide_side_preview"), lang));
        // Crossing below 1360 turns the side preview into the button on the same screen, so the
        // second and third pictures need no new one.
        window.resize(1100, 760);
        pump();
        screen->jumpTo(3);
        EXPECT_TRUE(saveSettingsPreviewPicture(screen, QStringLiteral("narrow_preview_button"), lang));
        screen->openPreview();
        ASSERT_TRUE(waitPages(screen));
        EXPECT_TRUE(saveSettingsPreviewPicture(screen, QStringLiteral("preview_dialog"), lang));
        // The dialog lives in the window's overlay stack, and the window is reused for the next
        // language, so it is closed before the next round.
        test::press(QApplication::focusWidget() ? QApplication::focusWidget() : dialog(), Qt::Key_Escape);
        pump();
        container->read(sessionProvider).set(std::nullopt);
    }
}

}  // namespace
}  // namespace vyk
