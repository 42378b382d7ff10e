// The sweep's exits through a dialog: "End session" on each sale screen,
// the counted cash typed and the close-shift dialog's "End session"
// pressed, ends on the sign-in page with nobody signed in and nothing of the
// last user left on screen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <iostream>

#include "sweep/believable_states.h"
#include "sweep/route_sweep.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

// One sale screen in one language. The shop must fit the route: the test picks its set-up helper
// by shop alone, and for a restaurant the route is not passed to that helper.
struct ExitCase {
    const char* route;
    const char* language;
    Shop shop;
};

class SessionExitsSweep : public ::testing::TestWithParam<ExitCase> {};

/// The page's visible "End session" button.
QAbstractButton* endSessionButton(QWidget* window) {
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        // A button that is hidden or disabled cannot be pressed by a user, so the search goes on
        // past it to a later match.
        if (!button->isVisible() || !button->isEnabled()) continue;
        const QString text = button->text();
        // The object name or either language's label is enough, so one search serves both the vi
        // and en cases.
        if (button->objectName() == QLatin1String("end-session") || text == QLatin1String("End session") ||
            text == QStringLiteral("Kết phiên"))
            return button;
    }
    return nullptr;
}

/// What is wrong with the application after an exit; empty when it ended
/// on a clean sign-in page.
QStringList exitFaults(SweptApp& app) {
    // Faults are gathered rather than returned at the first, so one failure message tells
    // everything that was left behind.
    QStringList faults;
    if (app.path() != QLatin1String("/login")) faults << QStringLiteral("the page is %1").arg(app.path());
    if (app.signedIn()) faults << QStringLiteral("still signed in");
    if (CounterLockOverlay::openOver(&app.root())) faults << QStringLiteral("the switch-person lock stays");
    if (topDialog(&app.root())) faults << QStringLiteral("a dialog stays open");
    for (QLabel* label : app.root().findChildren<QLabel*>()) {
        // Looks for the name anywhere in the text, so a label that wraps it in a greeting or a
        // title counts too. One such label is enough, hence the break.
        if (label->isVisible() && label->text().contains(SweptApp::managerName())) {
            faults << QStringLiteral("the last user's name still shows");
            break;
        }
    }
    return faults;
}

TEST_P(SessionExitsSweep, EndSessionEndsOnTheSignInPage) {
    const ExitCase& which = GetParam();
    const QString route = QString::fromLatin1(which.route);
    SweptApp app(QString::fromLatin1(which.language), which.shop);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(which.shop == Shop::restaurant ? restaurantTableWithDishes(app) : saleWithACart(app, route));
    settle(app.host());
    QAbstractButton* end = endSessionButton(&app.root());
    ASSERT_NE(end, nullptr) << "no End session on " << which.route;
    clickAt(end);
    QLineEdit* counted = nullptr;
    // The field is looked up afresh on each poll, because the dialog may not exist yet right after
    // the click. Once the wait succeeds, counted points at the visible field typed into below.
    ASSERT_TRUE(waitUntil([&] {
        counted = app.root().findChild<QLineEdit*>(QStringLiteral("CloseSessionCounted"));
        return counted && counted->isVisible();
    })) << "the close-shift dialog opens";
    settle(app.host());
    typeText(counted, QStringLiteral("500000"));
    auto* confirm = app.root().findChild<QAbstractButton*>(QStringLiteral("CloseSessionEnd"));
    ASSERT_TRUE(confirm && confirm->isVisible());
    clickAt(confirm);
    // Neither wait is asserted. If one runs out, exitFaults below names what is still wrong, which
    // says more than a bare timeout.
    waitUntil([&] { return !app.signedIn(); }, 10000);
    // The session can end before the page has changed and the dialogs have closed, so the
    // leftovers get up to 3 more seconds to go.
    waitUntil([&] { return exitFaults(app).isEmpty(); }, 3000);
    const QStringList faults = exitFaults(app);
    if (faults.isEmpty()) return;
    ADD_FAILURE() << which.route << " [" << which.language << "] End session: " << faults.join(u"; ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sale, SessionExitsSweep,
    ::testing::Values(ExitCase{"/pos", "vi", Shop::minimart}, ExitCase{"/pos", "en", Shop::minimart},
                      ExitCase{"/pos/normal", "vi", Shop::minimart}, ExitCase{"/pos/normal", "en", Shop::minimart},
                      ExitCase{"/restaurant", "vi", Shop::restaurant}, ExitCase{"/restaurant", "en", Shop::restaurant}),
    [](const ::testing::TestParamInfo<ExitCase>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, and each must
        // be unique. "/pos/normal" with "vi" loses its first slash and becomes "pos_normal_vi";
        // the language keeps the two cases of a route apart.
        return (QString::fromLatin1(info.param.route).mid(1).replace(u'/', u'_') + QLatin1Char('_') +
                QString::fromLatin1(info.param.language))
            .toStdString();
    });

}  // namespace
}  // namespace vyk::test::sweep
