// The application closed after the quick access opened its neighbour
// dialogs: the sale screen they were opened over goes as cleanly as it came.
// A temporary built inside a co_await expression is destroyed twice by g++
// 12; a guarded pointer to the screen in such a temporary let go of the
// screen's tracking once too often, and the screen's destructor then freed
// memory that was no longer its own.
#include <gtest/gtest.h>

#include <malloc.h>

#include <QApplication>
#include <QStringList>

#include "ui/minimart_sale_app.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {
namespace {

QStringList* warningsSeen = nullptr;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (warningsSeen && type == QtWarningMsg) *warningsSeen << message;
}

class NeighbourDialogTeardownApp : public MinimartSaleApp {
protected:
    NeighbourDialogTeardownApp() : MinimartSaleApp(SaleMode::button, QStringLiteral("/pos")) {}
    void SetUp() override {
        MinimartSaleApp::SetUp();
        // As the application's entry installs them.
        installSaleScreenNeighbourDialogs();
    }
    void TearDown() override {
        mallopt(M_PERTURB, 0);
        MinimartSaleApp::TearDown();
    }

    /// The quick access's entry captioned `caption`, in any of the languages.
    static QWidget* entry(const QStringList& captions) {
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* button = qobject_cast<V1Button*>(widget);
            if (button && button->isVisible() && button->objectName().startsWith(QLatin1String("quick-")) &&
                captions.contains(button->text()))
                return button;
        }
        return nullptr;
    }
};

TEST_F(NeighbourDialogTeardownApp, PrinterSharingLeavesTheSaleScreenToCloseCleanly) {
    // Freed memory is overwritten at once, so a use of it shows every time.
    mallopt(M_PERTURB, 0x5a);
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    takeTheCounter(*root);
    const QStringList sharing{QStringLiteral("Chia sẻ máy in"), QStringLiteral("Printer sharing"),
                              QStringLiteral("Partage de l’imprimante")};
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(waitShownChild(root.get(), QStringLiteral("quick-access-button")));
        clickAt(shownChild(root.get(), QStringLiteral("quick-access-button")));
        QWidget* open = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (open = entry(sharing)) != nullptr; }));
        clickAt(open);
        ASSERT_TRUE(waitShownChild(root.get(), QStringLiteral("PrintServerBody")));
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitGoneChild(root.get(), QStringLiteral("PrintServerBody")));
        pump(5);
    }
    QStringList warnings;
    warningsSeen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
    root.reset();
    pump(5);
    qInstallMessageHandler(previous);
    warningsSeen = nullptr;
    EXPECT_FALSE(warnings.join(u'\n').contains(QLatin1String("shared QObject was deleted directly")))
        << warnings.join(u'\n').toStdString();
}

}  // namespace
}  // namespace vyk::test
