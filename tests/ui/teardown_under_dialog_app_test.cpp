// The whole application closed while a dialog opened from the sale screen's
// quick access is still open, its work still running: the window goes with
// its pages and dialogs, and nothing left behind touches what went with them.
#include <QAbstractButton>

#include "application/catalog_extras/system_params_loader.h"
#include "minimart_sale_app.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

class TeardownUnderDialogApp : public MinimartSaleApp {
protected:
    TeardownUnderDialogApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {
        deviceLanguage = QStringLiteral("vi");
    }

    /// The visible button reading `text` in the top-most dialog, if any.
    QAbstractButton* topDialogButton(const QString& text) const {
        QWidget* top = V1OverlayStack::of(root.get())->top();
        if (!top) return nullptr;
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == text) return button;
        }
        return nullptr;
    }

    /// Clicks the shown widget named `name` once it shows.
    void clickShown(const QString& name) {
        ASSERT_TRUE(waitShownChild(root.get(), name)) << name.toStdString();
        clickAt(shownChild(root.get(), name));
    }

    /// Quick access from the bottom bar, then its tile for `action`.
    void openFromQuickAccess(QuickAccessAction action) {
        clickShown(QStringLiteral("pos-bottom-quick"));
        clickShown(QStringLiteral("quick-%1").arg(static_cast<int>(action)));
    }
};

/// What is left running when the window closes.
struct OpenDialogRow {
    const char* what;
    std::function<void()> leaveOpen;
    /// The dialog's panel, shown when the window closes.
    const char* dialog;
};

TEST_F(TeardownUnderDialogApp, ClosingTheWindowUnderAQuickAccessDialogLeavesNothingRunningOnIt) {
    installSaleScreenNeighbourDialogs();
    const std::vector<OpenDialogRow> rows{
        {"the invoice lookup, a new start day chosen and its search running",
         [this] {
             openFromQuickAccess(QuickAccessAction::findInvoices);
             InvoiceLookupView* lookup = nullptr;
             ASSERT_TRUE(waitUntil([&] {
                 lookup = root->findChild<InvoiceLookupView*>();
                 return lookup && lookup->isVisible() && lookup->state().results() && !lookup->state().loading();
             }));
             clickShown(QStringLiteral("lookupFrom"));
             ASSERT_TRUE(waitShownChild(root.get(), QStringLiteral("ordersCalendar")));
             QAbstractButton* choose = topDialogButton(QStringLiteral("Chọn"));
             ASSERT_NE(choose, nullptr);
             // The store's parameters load again, as after every pull: the
             // search for the chosen day waits for them.
             container().invalidate(systemParamsProvider);
             clickAt(choose);
             ASSERT_TRUE(waitUntil([&] { return lookup->state().loading(); }));
             ASSERT_TRUE(container().read(systemParamsProvider).isLoading);
         },
         "lookupDialog"},
        {"the statistics, refreshed",
         [this] {
             openFromQuickAccess(QuickAccessAction::statistics);
             clickShown(QStringLiteral("StatisticsRefresh"));
         },
         "StatisticsDialog"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const OpenDialogRow& row = rows[i];
        SCOPED_TRACE(row.what);
        // Each application on a database of its own, signed in afresh.
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos-%1.sqlite").arg(i)));
        ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
        row.leaveOpen();
        if (HasFatalFailure()) return;
        ASSERT_NE(shownChild(root.get(), QString::fromLatin1(row.dialog)), nullptr);
        root.reset();
        // What the closed window left queued runs now.
        pump(50);
    }
}

}  // namespace
}  // namespace vyk::test
