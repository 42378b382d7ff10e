// The pages over the sale screen worked from the keyboard in the running
// application: from the page's first field Tab visits each control of the
// page once and comes round, Backtab walks the same round back, the walk
// rebuilds nothing it passes, and Enter (or Space) on a control Tab reached
// does what its click does.
#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include "application/receipt_designer/receipt_designer_state.h"
#include "minimart_sale_app.h"
#include "support/tab_walk.h"
#include "ui/screens/receipt_designer/designer_controls.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk::test {
namespace {

/// Every control of `page` a user can reach: shown, enabled, taking the keys
/// by Tab (a compound control by the control its keys go to).
QList<QWidget*> controlsOf(QWidget* page) {
    QList<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy())
            controls << w;
    }
    return controls;
}

class PageTabRoundApp : public MinimartSaleApp {
protected:
    PageTabRoundApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    /// The shop's normal sale screen with `route` pushed over it, the page
    /// shown and its first field holding the keys.
    QWidget* openPage(const QString& route) {
        if (!openSaleScreenAs(QStringLiteral("quanly"))) return nullptr;
        takeTheCounter(*root);
        root->activateWindow();
        root->router()->push(route);
        QWidget* page = nullptr;
        const bool shown = waitUntil([&] {
            page = root->router()->currentPage();
            return path() == route && page && page->isVisible();
        });
        EXPECT_TRUE(shown) << route.toStdString();
        processEventsWaiting(300);
        pump(20);
        return shown ? page : nullptr;
    }

    /// From what holds the keys now, Tab visits every control of `page` once,
    /// never leaves it and comes round; Backtab walks the same round back.
    /// Nothing the walk passed is rebuilt. Returns Tab's round.
    QList<QPointer<QWidget>> expectOneRound(QWidget* page) {
        QList<QPointer<QWidget>> controls;
        for (QWidget* w : controlsOf(page)) controls << w;
        QWidget* start = keyHolder();
        EXPECT_TRUE(start && page->isAncestorOf(start)) << stopName(start).toStdString();
        const TabWalk forward = walkTab(true, int(controls.size()) * 2 + 10);
        EXPECT_TRUE(forward.cameRound) << "Tab went: " << stopNames(forward.visited).toStdString();
        QSet<QWidget*> seen;
        for (const QPointer<QWidget>& w : forward.visited) {
            EXPECT_TRUE(w) << "a control Tab passed was rebuilt; Tab went: " << stopNames(forward.visited).toStdString();
            EXPECT_TRUE(w && page->isAncestorOf(w)) << "Tab left the page for " << stopName(w).toStdString();
            // A scrolling frame draws no focus: Tab would seem to go nowhere.
            EXPECT_FALSE(w && w->metaObject() == &QScrollArea::staticMetaObject)
                << "Tab stops on a scrolling frame; it went: " << stopNames(forward.visited).toStdString();
            seen.insert(w);
        }
        for (const QPointer<QWidget>& w : controls) {
            EXPECT_TRUE(w) << "a control was rebuilt under Tab";
            if (w && w != start) {
                EXPECT_TRUE(seen.contains(w)) << "Tab never reaches " << stopName(w).toStdString() << "; it went: "
                                              << stopNames(forward.visited).toStdString();
            }
        }
        if (start) start->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk backward = walkTab(false, int(controls.size()) * 2 + 10);
        EXPECT_TRUE(backward.cameRound) << "Backtab went: " << stopNames(backward.visited).toStdString();
        const QList<QPointer<QWidget>> reversed(backward.visited.rbegin(), backward.visited.rend());
        EXPECT_EQ(stopNames(reversed).toStdString(), stopNames(forward.visited).toStdString());
        if (start) start->setFocus(Qt::OtherFocusReason);
        pump();
        return forward.visited;
    }

    /// Tabs from what holds the keys until `control` does.
    bool tabTo(QWidget* control) {
        for (int i = 0; i < 200 && keyHolder() != control; ++i) pressFocused(Qt::Key_Tab);
        return keyHolder() == control;
    }
};

QAbstractButton* shownButton(QWidget* page, const QString& text) {
    for (auto* button : page->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text() == text) return button;
    return nullptr;
}

// The settings: Tab from the first field reaches every card's controls, the
// language, the full-screen switch and Back, past the server card's
// "Show more", and comes round; Enter on Back reached so leaves the page.
TEST_F(PageTabRoundApp, SettingsTabReachesEveryCardAndBack) {
    QWidget* page = openPage(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    auto* screen = page->findChild<SettingsScreen*>();
    if (!screen) screen = qobject_cast<SettingsScreen*>(page);
    ASSERT_NE(screen, nullptr);
    // Every card stands (the last ones come one per event-loop turn).
    pump(40);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(keyHolder())) << stopName(keyHolder()).toStdString();
    const QList<QPointer<QWidget>> round = expectOneRound(page);
    QSet<QWidget*> seen;
    for (const QPointer<QWidget>& w : round) seen.insert(w);
    QWidget* back = shownChild(page, QStringLiteral("settingsBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(seen.contains(back));
    EXPECT_TRUE(seen.contains(shownChild(page, QStringLiteral("settingsFullscreen"))));
    QWidget* language = shownChild(page, QStringLiteral("settingsLanguage"));
    ASSERT_NE(language, nullptr);
    for (auto* option : language->findChildren<QAbstractButton*>())
        EXPECT_TRUE(seen.contains(option)) << "Tab never reaches " << stopName(option).toStdString();
    if (QAbstractButton* more = shownButton(page, pickText("Xem thêm", "Show more", "Afficher plus"))) {
        EXPECT_TRUE(seen.contains(more));
    }

    ASSERT_TRUE(tabTo(back));
    EXPECT_TRUE(showsFocusRing(back));
    pressFocused(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return path() == QStringLiteral("/pos/normal"); })) << path().toStdString();
}

// The settings' section list scrolls to the control Tab or Backtab reaches,
// from wherever it stood: from Save back into the last card with the list at
// its top, from Back into the first card with the list at its end.
TEST_F(PageTabRoundApp, SettingsTabScrollsTheControlItReachesIntoSight) {
    QWidget* page = openPage(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    pump(40);
    auto* list = page->findChild<QScrollArea*>(QStringLiteral("settingsSections"));
    ASSERT_NE(list, nullptr);
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the cards fit: nothing to scroll";
    const auto inSight = [&](QWidget* w) {
        if (!w || !list->widget()->isAncestorOf(w)) return true;
        const QRect box(w->mapTo(list->viewport(), QPoint(0, 0)), w->size());
        return list->viewport()->rect().contains(box);
    };
    const int stops = int(controlsOf(page).size());
    struct Start {
        const char* from;
        int scrolledTo;  ///< the list's scroll: 0 its top, 1 its end
        int key;
    };
    for (const Start& start : {Start{"settingsSave", 0, Qt::Key_Backtab}, Start{"settingsBack", 1, Qt::Key_Tab}}) {
        SCOPED_TRACE(start.from);
        QWidget* from = shownChild(page, QString::fromLatin1(start.from));
        ASSERT_NE(from, nullptr);
        bar->setValue(start.scrolledTo ? bar->maximum() : 0);
        from->setFocus(Qt::OtherFocusReason);
        pump();
        for (int i = 0; i < stops; ++i) {
            pressFocused(start.key, start.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_TRUE(inSight(keyHolder())) << "out of sight after " << i + 1 << " presses: "
                                              << stopName(keyHolder()).toStdString();
        }
    }
}

// The receipt designer over the sale: Tab stays in the designer, walks its
// lines, their checks and the toolbar once without rebuilding them, and
// comes round; Backtab walks the same round back. Enter on a toggle, a
// line's check and a template reached by Tab does what a click does, Space
// too.
TEST_F(PageTabRoundApp, DesignerTabStaysInTheDesignerAndEnterPressesItsButtons) {
    QWidget* page = openPage(QStringLiteral("/settings/template"));
    ASSERT_NE(page, nullptr);
    auto* designer = qobject_cast<ReceiptDesignerScreen*>(page);
    if (!designer) designer = page->findChild<ReceiptDesignerScreen*>();
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !designer->state().loading() && designer->state().workingTemplate(); }, 10000));
    pump(10);
    // A line of the receipt chosen by a click, as the owner starts.
    QWidget* line = nullptr;
    for (QWidget* box : designer->findChildren<QWidget*>())
        if (!line && box->isVisible() && box->property("designerLine").toString() == QStringLiteral("LocationName"))
            line = box;
    ASSERT_NE(line, nullptr);
    clickAt(line);
    pump();
    ASSERT_EQ(keyHolder(), line) << stopName(keyHolder()).toStdString();
    expectOneRound(designer);
    if (HasFailure()) return;

    const auto bold = [&] {
        const std::optional<TemplateLine> chosen = designer->state().selectedTemplateLine();
        return chosen && chosen->bold;
    };
    const bool boldBefore = bold();
    ASSERT_TRUE(tabTo(shownChild(designer, QStringLiteral("designer.bold"))));
    EXPECT_TRUE(showsFocusRing(keyHolder()));
    pressFocused(Qt::Key_Return);
    EXPECT_NE(bold(), boldBefore) << "Enter on B changed nothing";
    pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(bold(), boldBefore) << "Space on B changed nothing";

    const QString checkName = QStringLiteral("designer.chk.") + line->property("designerLine").toString();
    auto* check = qobject_cast<DesignerStatusCheck*>(shownChild(designer, checkName));
    ASSERT_NE(check, nullptr);
    const bool ticked = check->isTicked();
    ASSERT_TRUE(tabTo(check));
    pressFocused(Qt::Key_Enter);
    pump();
    EXPECT_NE(check->isTicked(), ticked) << "Enter on the line's check changed nothing";

    const TemplateType type = designer->state().selectedType();
    QAbstractButton* other = nullptr;
    for (auto* item : designer->findChildren<DesignerTemplateItem*>())
        if (item->isVisible() && !item->isSelectedItem()) other = item;
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(tabTo(other));
    pressFocused(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return designer->state().selectedType() != type; }))
        << "Enter on the other template chose nothing";
}

/// A page of the manage hub, its page buttons and its search.
struct ManageCase {
    const char* name;
    const char* route;
    const char* back;
    const char* add;     ///< the page's Add, or none
    const char* search;  ///< the search field, or none
    const char* list;    ///< the list beside it, or none
};

class ManageTabRoundApp : public PageTabRoundApp, public ::testing::WithParamInterface<ManageCase> {};

// A list beside a search is no Tab trap: Tab goes search, list (one stop),
// Back, Add and comes round; Enter on Add reached by Tab opens its form,
// Enter on Back leaves the page.
TEST_P(ManageTabRoundApp, TabReachesThePageButtonsAndEnterPressesThem) {
    const ManageCase& which = GetParam();
    QWidget* page = openPage(QString::fromLatin1(which.route));
    ASSERT_NE(page, nullptr);
    // The rows come from a worker: the list shows once they are in.
    if (which.list) {
        ASSERT_TRUE(waitUntil([&] { return shownChild(page, QString::fromLatin1(which.list)) != nullptr; }, 10000));
    }
    pump();
    if (which.search) {
        auto* search = shownChild(page, QString::fromLatin1(which.search))->findChild<QLineEdit*>();
        ASSERT_NE(search, nullptr);
        search->setFocus(Qt::OtherFocusReason);
        pump();
    }
    const QList<QPointer<QWidget>> round = expectOneRound(page);
    QWidget* back = shownChild(page, QString::fromLatin1(which.back));
    ASSERT_NE(back, nullptr);
    QWidget* add = which.add ? shownChild(page, QString::fromLatin1(which.add)) : nullptr;
    if (which.search) {
        QStringList expected;
        if (QWidget* list = shownChild(page, QString::fromLatin1(which.list))) expected << stopName(list);
        expected << stopName(back);
        if (add) expected << stopName(add);
        EXPECT_EQ(stopNames(round).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
    }
    if (add) {
        ASSERT_TRUE(tabTo(add));
        EXPECT_TRUE(showsFocusRing(add));
        pressFocused(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return V1OverlayStack::of(root.get())->top() != nullptr; }))
            << "Enter on Add opened nothing";
        pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return V1OverlayStack::of(root.get())->top() == nullptr; }));
        pump();
    }
    ASSERT_TRUE(tabTo(back));
    EXPECT_TRUE(showsFocusRing(back));
    pressFocused(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return path() != QString::fromLatin1(which.route); })) << path().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, ManageTabRoundApp,
    ::testing::Values(ManageCase{"hub", "/manage", "manageHubBack", nullptr, nullptr, nullptr},
                      ManageCase{"products", "/manage/products", "productManageBack", "productManageAdd",
                                 "productManageFilter", "productManageList"},
                      ManageCase{"customers", "/manage/customers", "customerManageBack", "customerManageAdd",
                                 "customerManageFilter", "customerManageList"},
                      ManageCase{"promotions", "/manage/promotions", "promotionManageBack", "promotionManageAdd",
                                 nullptr, nullptr}),
    [](const ::testing::TestParamInfo<ManageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vyk::test
