#include "sweep/believable_states.h"

#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/current_sale.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "sweep/swept_app.h"
#include "ui/app_router.h"
#include "ui/screens/shift/work_session_gate.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

/// Shows `path` (built anew when another page is on top) and waits for the
/// page inside the gates.
bool showPage(SweptApp& app, const QString& path) {
    AppRouter* router = app.root().router();
    if (router->currentPath() != path || router->depth() != 1) router->go(path);
    return waitUntil([&] {
        auto* gate = router->currentPage() ? router->currentPage()->findChild<WorkSessionGate*>() : nullptr;
        return gate && gate->child() && gate->child()->isVisible();
    });
}

}  // namespace

bool saleWithACart(SweptApp& app, const QString& path) {
    if (!showPage(app, path)) return false;
    ProviderContainer& c = app.container();
    CurrentSale& sale = c.read(currentSaleProvider);
    sale.clear();
    const QString locationId = c.read(sessionProvider).state()->locationId;
    int added = 0;
    for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productCode == QLatin1String("SP00001") || product.productCode == QLatin1String("SP00002")) {
            sale.addProduct(product, false, Decimal(added + 1));
            ++added;
        }
    }
    for (const Customer& customer : c.read(customerRepositoryProvider)->activeCustomers()) {
        if (!customer.customerName.contains(QStringLiteral("Quốc Hà"))) continue;
        CurrentSale::CustomerChoice choice;
        choice.customerId = customer.customerId;
        choice.customerName = customer.customerName;
        choice.customerCategoryId = customer.customerCategoryId.value_or(QString());
        sale.setCustomer(choice);
        break;
    }
    pump(5);
    return added == 2 && sale.state().details.size() == 2;
}

bool pageOverTheSale(SweptApp& app, const QString& route) {
    if (!saleWithACart(app, QStringLiteral("/pos"))) return false;
    AppRouter* router = app.root().router();
    router->push(route);
    if (!waitUntil([&] { return router->currentPath() == route && router->currentPage(); })) return false;
    pump(10);
    return true;
}

bool restaurantFloor(SweptApp& app) { return showPage(app, QStringLiteral("/restaurant")); }

}  // namespace vyk::test::sweep
