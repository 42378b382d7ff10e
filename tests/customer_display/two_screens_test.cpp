// The customer display on a second screen (two offscreen screens, from
// two_screens.json): placement, the focus kept by the sale screen, one
// window at a time, closing with its screen's removal.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "core/current_sale.h"
#include "data/local/pos_database.h"
#include "ui/screens/status/customer_display_screen.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

// Drives CustomerDisplayWindows directly, with no application root or router. A plain window
// holding one line edit plays the sale screen, and that edit is the widget whose focus must
// survive. SetUp leaves `displays` empty; the test creates it.
class TwoScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "run with QT_QPA_PLATFORM=offscreen:configfile=two_screens.json";
        // The override gives providers that need the database this fixture's file in the temporary
        // directory.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
        main.setGeometry(QGuiApplication::screens()[0]->geometry().adjusted(0, 0, -200, -200));
        auto* layout = new QVBoxLayout(&main);
        scanner = new QLineEdit(&main);
        layout->addWidget(scanner);
        main.show();
        main.activateWindow();
        // QApplication::focusWidget() answers for the active window, so both the activation and
        // this focus are needed before the test can compare against the scanner.
        scanner->setFocus();
        pump();
    }
    void TearDown() override {
        // The windows were built on the container and go first; the container goes before the
        // database, a member that outlives both.
        displays.reset();
        container.reset();
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("display.sqlite")));
    std::unique_ptr<ProviderContainer> container;
    QWidget main;
    QLineEdit* scanner = nullptr;
    // Calls of the callback handed to CustomerDisplayWindows; it stays at 0 when the display gets
    // a window of its own.
    int pushed = 0;
    std::unique_ptr<CustomerDisplayWindows> displays;
};

TEST_F(TwoScreensTest, OpensFullScreenOnTheOtherScreenWithoutTakingTheFocus) {
    displays = std::make_unique<CustomerDisplayWindows>(*container, &main, [this] { ++pushed; });
    displays->open();
    pump(10);
    ASSERT_NE(displays->window(), nullptr);
    EXPECT_EQ(pushed, 0);
    QWidget* display = displays->window();
    EXPECT_EQ(display->screen(), QGuiApplication::screens()[1]);
    EXPECT_EQ(display->geometry(), QGuiApplication::screens()[1]->geometry());
    // Not activating covers the moment of showing and not accepting focus covers the time after
    // it, so each is checked besides the resulting focus.
    EXPECT_TRUE(display->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(display->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(display->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(QApplication::focusWidget(), scanner);

    // One at a time.
    displays->open();
    pump();
    int windows = 0;
    // Hidden windows are skipped, so one already closed but not yet deleted does not count.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("CustomerDisplayScreen") && top->isVisible()) ++windows;
    EXPECT_EQ(windows, 1);

    // It follows the cart.
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Nước suối");
    line.quantity = Decimal(2);
    line.amount = Decimal(10000);
    auto& sale = container->read(currentSaleProvider);
    sale.document().details = {line};
    sale.document().amount = Decimal(10000);
    // The edits above go through a reference and notify no one; bump() does.
    sale.bump();
    pump();
    auto* screen = static_cast<CustomerDisplayScreen*>(display);
    EXPECT_FALSE(screen->showsWelcome());
    // The window takes its texts when it opens: one opened in each language.
    for (const QString& language : pictureLanguages()) {
        // The language has to be in force before open(), and the old window closed before that,
        // because open() keeps a window that is already there.
        LanguageScope scope(language);
        displays->close();
        pump();
        displays->open();
        pump(10);
        ASSERT_NE(displays->window(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), scanner);
        savePicture(displays->window(), QStringLiteral("status"), QStringLiteral("customer_display_window"), language);
    }

    displays->close();
    pump();
    // A null window is how a closed display shows, once the events of the closing have run.
    EXPECT_EQ(displays->window(), nullptr);
}

}  // namespace
}  // namespace vyk::test
