// Every Tab stop of the sale screen's keypad dialogs and of the end-of-shift
// dialog draws the kit's ring in the running application: the panel that
// takes a keypad dialog's keys, each key and button, and a frame only where
// it scrolls text with no stop of its own.
#include <QAbstractScrollArea>
#include <QLineEdit>

#include "minimart_sale_app.h"
#include "support/tab_walk.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

class DialogRingsApp : public MinimartSaleApp {
protected:
    DialogRingsApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    QWidget* topDialog() const { return V1OverlayStack::of(root.get())->top(); }

    /// From where the dialog put the keys, Tab comes round and each stop,
    /// the first included, draws its ring.
    void expectEveryStopRinged(QWidget* dialog) {
        QStringList ringless;
        QWidget* first = keyHolder();
        ASSERT_TRUE(first && dialog->isAncestorOf(first)) << focusedName().toStdString();
        if (!showsFocusRing(first)) ringless << stopName(first);
        const TabWalk walk = walkTab(true, 60, [&](QWidget* stop) {
            if (!showsFocusRing(stop)) ringless << stopName(stop);
        });
        EXPECT_TRUE(walk.cameRound) << stopNames(walk.visited).toStdString();
        EXPECT_TRUE(ringless.isEmpty()) << "no ring on: " << ringless.join(u", ").toStdString();
        for (const QPointer<QWidget>& stop : walk.visited) {
            auto* edit = qobject_cast<QLineEdit*>(stop.data());
            EXPECT_FALSE(edit && (edit->width() < 4 || edit->height() < 4)) << "a hidden field is a stop";
            EXPECT_FALSE(qobject_cast<QAbstractScrollArea*>(stop.data()))
                << "a frame over controls is a stop: " << stopName(stop).toStdString();
        }
    }
};

// The quantity, discount and price keypads opened on a cart line: the panel
// holds the keys with its ring, a typed digit reaches it, and Tab walks
// stops that each draw a ring.
TEST_F(DialogRingsApp, EveryStopOfTheKeypadDialogsDrawsItsRing) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    takeTheCounter(*root);
    sellOneByKeys(screen, QStringLiteral("SP00001"));
    const QString line = cart().details.front().id;
    const struct {
        const char* what;
        std::function<QCoro::Task<void>()> open;
    } dialogs[] = {
        {"quantity", [&] { return screen->state().editLineQuantity(line); }},
        {"discount", [&] { return screen->state().editLineDiscount(line); }},
        {"price", [&] { return screen->state().editLinePrice(line); }},
    };
    for (const auto& row : dialogs) {
        SCOPED_TRACE(row.what);
        root->activateWindow();
        auto editing = start(asDone(row.open()));
        ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
        pump(10);
        QWidget* dialog = topDialog();
        const QImage before = dialog->grab().toImage();
        pressFocused(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
        pump(5);
        EXPECT_NE(dialog->grab().toImage(), before) << "the typed digit went nowhere";
        expectEveryStopRinged(dialog);
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return editing.finished() && topDialog() == nullptr; }));
    }
}

// The end-of-shift dialog: the counted cash field and the buttons are its
// stops; the frames around its rows and its body are none while their
// content fits, and each stop draws its ring.
TEST_F(DialogRingsApp, EveryStopOfTheEndOfShiftDialogDrawsItsRing) {
    auto* screen = qobject_cast<NormalSaleScreen*>(openSaleScreenAs(QStringLiteral("quanly")));
    ASSERT_NE(screen, nullptr);
    takeTheCounter(*root);
    root->activateWindow();
    QWidget* end = shownChild(root.get(), QStringLiteral("end-session"));
    ASSERT_NE(end, nullptr);
    clickAt(end);
    ASSERT_TRUE(waitShownChild(root.get(), QStringLiteral("CloseSessionPanel")));
    pump(10);
    expectEveryStopRinged(topDialog());
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
}

}  // namespace
}  // namespace vyk::test
