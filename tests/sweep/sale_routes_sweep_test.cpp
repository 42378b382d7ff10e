// The sweep over the shop's sale routes, in Vietnamese and in English:
// every control of the tile, normal and order screens pressed in a cart of
// two lines with a customer.
#include <gtest/gtest.h>

#include <iostream>

#include "sweep/believable_states.h"
#include "sweep/route_sweep.h"

namespace vyk::test::sweep {
namespace {

struct Case {
    const char* route;
    const char* language;
    /// A long route is swept in parts (each its own test, so the shards
    /// share it): this one presses every `parts`-th control from `part`.
    int part = 0;
    int parts = 1;
    /// The route control whose dialog the case presses through, instead of
    /// the route's own controls.
    const char* within = nullptr;
};

/// The Vietnamese run presses inside the dialogs too: its routes come in
/// parts.
constexpr int kSaleParts = 3;

/// The quick access of the tile screen and of the restaurant opens most of
/// their dialogs: its dialog is swept in cases (and parts) of its own.
QString quickAccessOf(const QString& route) {
    if (route == QLatin1String("/pos")) return QStringLiteral("quick-access-button");
    if (route == QLatin1String("/restaurant")) return QStringLiteral("quick-access");
    return {};
}

/// Sweeps and prints what each press showed, for the log of a failing run.
void sweepAndReport(RouteSweeper& sweeper) {
    sweeper.run();
    for (const QString& line : sweeper.report()) std::cout << "  " << line.toStdString() << "\n";
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    QString name = QString::fromLatin1(info.param.route).mid(1).replace(u'/', u'_') + QLatin1Char('_') +
                   QString::fromLatin1(info.param.language);
    if (info.param.within) name += QStringLiteral("_quick");
    if (info.param.parts > 1) name += QStringLiteral("_part%1").arg(info.param.part);
    return name.toStdString();
}

/// Sweeps `route` of `shop` in the case's part.
RouteSweep partOf(const Case& which, RouteSweep sweep) {
    sweep.part = which.part;
    sweep.parts = which.parts;
    if (which.within) {
        sweep.within = QString::fromLatin1(which.within);
    } else if (const QString quick = quickAccessOf(sweep.name); !quick.isEmpty()) {
        sweep.apart = {quick};
    }
    return sweep;
}

class SaleRoutesSweep : public ::testing::TestWithParam<Case> {};

TEST_P(SaleRoutesSweep, EveryPressShowsSomething) {
    const QString route = QString::fromLatin1(GetParam().route);
    SweptApp app(QString::fromLatin1(GetParam().language), Shop::minimart);
    RouteSweeper sweeper(app, partOf(GetParam(), {route, Shop::minimart,
                                                  [route](SweptApp& a) { return saleWithACart(a, route); }}));
    sweepAndReport(sweeper);
}

INSTANTIATE_TEST_SUITE_P(
    Minimart, SaleRoutesSweep,
    ::testing::Values(Case{"/pos", "vi", 0, 2}, Case{"/pos", "vi", 1, 2},
                      Case{"/pos", "vi", 0, 2, "quick-access-button"}, Case{"/pos", "vi", 1, 2, "quick-access-button"},
                      Case{"/pos", "en"}, Case{"/pos/normal", "vi", 0, kSaleParts},
                      Case{"/pos/normal", "vi", 1, kSaleParts}, Case{"/pos/normal", "vi", 2, kSaleParts},
                      Case{"/pos/normal", "en"}, Case{"/pos/order", "vi", 0, kSaleParts},
                      Case{"/pos/order", "vi", 1, kSaleParts}, Case{"/pos/order", "vi", 2, kSaleParts},
                      Case{"/pos/order", "en"}),
    caseName);

// The pages the gear menu and the manage hub lead to, over the tile screen.
class PagesSweep : public ::testing::TestWithParam<Case> {};

TEST_P(PagesSweep, EveryPressShowsSomething) {
    const QString route = QString::fromLatin1(GetParam().route);
    SweptApp app(QString::fromLatin1(GetParam().language), Shop::minimart);
    // The favourite lists are swept holding a list, so the product picker
    // behind its add tile is pressed through too.
    const auto prepare = [route](SweptApp& a) {
        return route == QLatin1String("/favorites") ? favoritesWithAList(a) : pageOverTheSale(a, route);
    };
    RouteSweeper sweeper(app, partOf(GetParam(), {route, Shop::minimart, prepare}));
    sweepAndReport(sweeper);
}

INSTANTIATE_TEST_SUITE_P(
    Minimart, PagesSweep,
    ::testing::Values(Case{"/settings", "vi"}, Case{"/settings", "en"}, Case{"/settings/print", "vi"},
                      Case{"/settings/print", "en"}, Case{"/manage", "vi"}, Case{"/manage", "en"},
                      Case{"/manage/products", "vi", 0, 2}, Case{"/manage/products", "vi", 1, 2},
                      Case{"/manage/products", "en"}, Case{"/manage/customers", "vi", 0, 2},
                      Case{"/manage/customers", "vi", 1, 2}, Case{"/manage/customers", "en"},
                      Case{"/manage/promotions", "vi", 0, 2}, Case{"/manage/promotions", "vi", 1, 2},
                      Case{"/manage/promotions", "en"}, Case{"/orders", "vi", 0, 2}, Case{"/orders", "vi", 1, 2},
                      Case{"/orders", "en"},
                      Case{"/favorites", "vi"}, Case{"/favorites", "en"}, Case{"/orders/pending", "vi"}, Case{"/orders/pending", "en"},
                      Case{"/hotkeys", "vi"}, Case{"/hotkeys", "en"}, Case{"/devices", "vi"}, Case{"/devices", "en"}),
    caseName);

// The restaurant's table map.
class RestaurantSweep : public ::testing::TestWithParam<Case> {};

TEST_P(RestaurantSweep, EveryPressShowsSomething) {
    SweptApp app(QString::fromLatin1(GetParam().language), Shop::restaurant);
    RouteSweeper sweeper(app, partOf(GetParam(), {QStringLiteral("/restaurant"), Shop::restaurant,
                                                  &restaurantTableWithDishes}));
    sweepAndReport(sweeper);
}

INSTANTIATE_TEST_SUITE_P(Tables, RestaurantSweep,
                         ::testing::Values(Case{"/restaurant", "vi", 0, kSaleParts},
                                           Case{"/restaurant", "vi", 1, kSaleParts},
                                           Case{"/restaurant", "vi", 2, kSaleParts},
                                           Case{"/restaurant", "vi", 0, 4, "quick-access"},
                                           Case{"/restaurant", "vi", 1, 4, "quick-access"},
                                           Case{"/restaurant", "vi", 2, 4, "quick-access"},
                                           Case{"/restaurant", "vi", 3, 4, "quick-access"}, Case{"/restaurant", "en"}),
                         caseName);

// The table layout editor, over the restaurant.
class TableLayoutSweep : public ::testing::TestWithParam<Case> {};

TEST_P(TableLayoutSweep, EveryPressShowsSomething) {
    const QString route = QString::fromLatin1(GetParam().route);
    SweptApp app(QString::fromLatin1(GetParam().language), Shop::restaurant);
    RouteSweeper sweeper(app,
                         {route, Shop::restaurant, [route](SweptApp& a) { return pageOverTheRestaurant(a, route); }});
    sweepAndReport(sweeper);
}

INSTANTIATE_TEST_SUITE_P(Tables, TableLayoutSweep,
                         ::testing::Values(Case{"/settings/tables", "vi"}, Case{"/settings/tables", "en"}), caseName);

// Before the sale: the sign-in page, the store picker, the start of a shift;
// and over it: the switch-person lock, the receipt designer.
struct ThresholdCase {
    const char* route;
    const char* language;
    bool (*prepare)(SweptApp&);
    Reach reach;
    bool underTheLock;
};

class ThresholdSweep : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(ThresholdSweep, EveryPressShowsSomething) {
    const ThresholdCase& which = GetParam();
    SweptApp app(QString::fromLatin1(which.language), Shop::minimart);
    RouteSweeper sweeper(app, {QString::fromLatin1(which.route), Shop::minimart, which.prepare, which.reach,
                               which.underTheLock});
    sweepAndReport(sweeper);
}

std::string thresholdName(const ::testing::TestParamInfo<ThresholdCase>& info) {
    QString name = QString::fromLatin1(info.param.route).mid(1).replace(u'/', u'_').replace(u'-', u'_') +
                   QLatin1Char('_') + QString::fromLatin1(info.param.language);
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Minimart, ThresholdSweep,
    ::testing::Values(ThresholdCase{"/login", "vi", &signInFormHalfFilled, Reach::signInPage, false},
                      ThresholdCase{"/login", "en", &signInFormHalfFilled, Reach::signInPage, false},
                      ThresholdCase{"/location", "vi", &storePickerListed, Reach::sale, false},
                      ThresholdCase{"/location", "en", &storePickerListed, Reach::sale, false},
                      ThresholdCase{"/pos-start-shift", "vi", &startShiftAsked, Reach::shiftAsked, false},
                      ThresholdCase{"/pos-start-shift", "en", &startShiftAsked, Reach::shiftAsked, false},
                      ThresholdCase{"/pos-lock", "vi", &lockOverTheSale, Reach::sale, true},
                      ThresholdCase{"/pos-lock", "en", &lockOverTheSale, Reach::sale, true},
                      ThresholdCase{"/settings/template", "vi", &designerWithALineChosen, Reach::sale, false},
                      ThresholdCase{"/settings/template", "en", &designerWithALineChosen, Reach::sale, false}),
    thresholdName);

// The dialogs of the gear menu: support and version over the tile screen,
// statistics over the restaurant.
struct GearDialogCase {
    const char* entry;
    const char* language;
    Shop shop;
};

class GearDialogSweep : public ::testing::TestWithParam<GearDialogCase> {};

TEST_P(GearDialogSweep, EveryPressShowsSomething) {
    const GearDialogCase& which = GetParam();
    const QString entry = QString::fromLatin1(which.entry);
    const bool tables = which.shop == Shop::restaurant;
    SweptApp app(QString::fromLatin1(which.language), which.shop);
    // The version dialog's check finds a release, so the update dialog it
    // opens is pressed through as well.
    if (entry == QLatin1String("version")) app.offerRelease();
    RouteSweeper sweeper(app, {(tables ? QStringLiteral("/restaurant-") : QStringLiteral("/pos-")) + entry, which.shop,
                               [entry, tables](SweptApp& a) {
                                   return tables ? gearDialogOverTheRestaurant(a, entry) : gearDialogOverTheSale(a, entry);
                               }});
    sweepAndReport(sweeper);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GearDialogSweep,
                         ::testing::Values(GearDialogCase{"support", "vi", Shop::minimart},
                                           GearDialogCase{"support", "en", Shop::minimart},
                                           GearDialogCase{"version", "vi", Shop::minimart},
                                           GearDialogCase{"version", "en", Shop::minimart},
                                           GearDialogCase{"statistic", "vi", Shop::restaurant},
                                           GearDialogCase{"statistic", "en", Shop::restaurant}),
                         [](const ::testing::TestParamInfo<GearDialogCase>& info) {
                             return std::string(info.param.entry) + "_" + info.param.language;
                         });

}  // namespace
}  // namespace vyk::test::sweep
