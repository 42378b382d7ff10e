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
};

class SaleRoutesSweep : public ::testing::TestWithParam<Case> {};

TEST_P(SaleRoutesSweep, EveryPressShowsSomething) {
    const QString route = QString::fromLatin1(GetParam().route);
    SweptApp app(QString::fromLatin1(GetParam().language), Shop::minimart);
    RouteSweeper sweeper(app, {route, Shop::minimart, [route](SweptApp& a) { return saleWithACart(a, route); }});
    sweeper.run();
    for (const QString& line : sweeper.report()) std::cout << "  " << line.toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Minimart, SaleRoutesSweep,
                         ::testing::Values(Case{"/pos", "vi"}, Case{"/pos", "en"}, Case{"/pos/normal", "vi"},
                                           Case{"/pos/normal", "en"}, Case{"/pos/order", "vi"},
                                           Case{"/pos/order", "en"}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             QString name = QString::fromLatin1(info.param.route).mid(1).replace(u'/', u'_') +
                                            QLatin1Char('_') + QString::fromLatin1(info.param.language);
                             return name.toStdString();
                         });

}  // namespace
}  // namespace vyk::test::sweep
