// The cart views on a 200-line cart, beside the cart's own add in the same run:
// - CartAddProductFloor: CurrentSale::addProduct with one listener (the floor the
//   views are measured against);
// - CartModelAdd / CartModelQuantity: the lines model's diff alone after one
//   added line (and its removal) and after one quantity change, over the
//   same changes republished without a model (CartBumpFloor,
//   CartBumpQuantityFloor); each round is two changes;
// - CartTableAdd / CartPanelAdd: add, model and the repaint of the visible
//   rows of the table (900 × 600) and of the panel (350 × 800);
//   CartTableQuantity / CartPanelQuantity the same for a quantity change;
// - CartPanelAddCatalogue/300 and /100000: the panel's add with a catalogue
//   of that size behind the cart.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "application/cart/cart_lines_model.h"
#include "application/cart/cart_panel_state.h"
#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_panel.h"
#include "ui/widgets/cart/cart_table.h"
#include "bench_app.h"

namespace cart_views_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

Session viewsSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L1");
    s.userType = QStringLiteral("1");
    return s;
}

// Returns a pointer because CurrentSale is a QObject and can be neither copied nor moved. Without
// a catalogue, productList stays unset. With one, each call of the lambda returns a copy of the
// vector, so whatever asks for the list pays for its size.
std::unique_ptr<CurrentSale> viewsCart(std::shared_ptr<const std::vector<Product>> catalogue = {}) {
    auto calculator = std::make_shared<const OrderCalculator>(makeCalculator());
    CurrentSale::Services services;
    services.calculator = [calculator] { return calculator; };
    services.session = [] { return std::optional<Session>(viewsSession()); };
    if (catalogue) services.productList = [catalogue] { return *catalogue; };
    auto cart = std::make_unique<CurrentSale>(services);
    cart->load(cartOf(*calculator, 200));
    return cart;
}

class NullPanelHost : public CartPanelHost {
public:
    bool isShown() const override { return true; }
    void showSnackBar(const QString&) override {}
    QObject* dialogAnchor() override { return nullptr; }
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override { co_return std::nullopt; }
    QCoro::Task<void> showHeldSalesSheet() override { co_return; }
};

void CartAddProductFloor(benchmark::State& state) {
    auto cart = viewsCart();
    Decimal seen;
    QObject::connect(cart.get(), &CurrentSale::changed, [&] { seen = cart->state().amount; });
    const Product added = product(kCatalogue - 1);
    for (auto _ : state) {
        cart->addProduct(added, false, Decimal(1));
        // Takes the new line off the front again, which holds the cart at 200 lines.
        cart->document().details.erase(cart->document().details.begin());
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(CartAddProductFloor)->Unit(benchmark::kMicrosecond);

// One change = one republish; each round is two changes (in and out again).
void CartBumpFloor(benchmark::State& state) {
    auto cart = viewsCart();
    // A copy of a real line under an id of its own, so that it counts as a separate line and not
    // as a second one with the same id.
    SaleLine extra = cart->state().details.front();
    extra.id = QStringLiteral("bench-extra");
    for (auto _ : state) {
        cart->document().details.insert(cart->document().details.begin(), extra);
        // The edit above goes straight into the document, so bump is needed to publish it.
        cart->bump();
        cart->document().details.erase(cart->document().details.begin());
        cart->bump();
    }
}
BENCHMARK(CartBumpFloor)->Unit(benchmark::kMicrosecond);

// The same rounds as CartBumpFloor with a model following the cart. Subtract that floor to get the
// cost of the model's diff. The two loops must stay alike, or the difference stops meaning that.
void CartModelAdd(benchmark::State& state) {
    auto cart = viewsCart();
    CartLinesModel model(*cart);
    SaleLine extra = cart->state().details.front();
    extra.id = QStringLiteral("bench-extra");
    for (auto _ : state) {
        cart->document().details.insert(cart->document().details.begin(), extra);
        cart->bump();
        cart->document().details.erase(cart->document().details.begin());
        cart->bump();
    }
    benchmark::DoNotOptimize(model.rowCount());
}
BENCHMARK(CartModelAdd)->Unit(benchmark::kMicrosecond);

void CartBumpQuantityFloor(benchmark::State& state) {
    auto cart = viewsCart();
    // This reference stays valid as long as no line is added to or removed from the details; the
    // loop changes just the quantity.
    SaleLine& line = cart->document().details[100];
    const Decimal base = line.quantity;
    for (auto _ : state) {
        // Going up by one and back to the base makes each bump publish a real change, and the cart
        // ends each round as it began.
        line.quantity = base + Decimal(1);
        cart->bump();
        line.quantity = base;
        cart->bump();
    }
}
BENCHMARK(CartBumpQuantityFloor)->Unit(benchmark::kMicrosecond);

// The counterpart of CartBumpQuantityFloor, with the same line and the same steps, plus a model
// that has to find the one changed row.
void CartModelQuantity(benchmark::State& state) {
    auto cart = viewsCart();
    CartLinesModel model(*cart);
    SaleLine& line = cart->document().details[100];
    const Decimal base = line.quantity;
    for (auto _ : state) {
        line.quantity = base + Decimal(1);
        cart->bump();
        line.quantity = base;
        cart->bump();
    }
    benchmark::DoNotOptimize(model.rowCount());
}
BENCHMARK(CartModelQuantity)->Unit(benchmark::kMicrosecond);

// Add, model and repaint; the removal that keeps the cart at 200 lines is
// not timed.
template <typename View>
void viewsAdd(benchmark::State& state, CurrentSale& cart, View& view, QWidget* repainted) {
    const Product added = product(kCatalogue - 1);
    for (auto _ : state) {
        cart.addProduct(added, false, Decimal(1));
        // repaint draws at once, whereas update would queue the drawing for an event loop that
        // does not run during the round.
        repainted->repaint();
        state.PauseTiming();
        cart.removeLine(cart.state().details.front().id);
        // Painting the removal while the clock is stopped keeps its drawing out of the next timed
        // add.
        repainted->repaint();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(&view);
}

// Needs no untimed clean-up, since the number of lines does not change.
void viewsQuantity(benchmark::State& state, CurrentSale& cart, QWidget* repainted) {
    const QString lineId = cart.state().details[2].id;  // a visible line
    int step = 0;
    for (auto _ : state) {
        // The quantity alternates between 6 and 5 (step 1 gives 5 + 1, step 2 gives 5 + 0), so two
        // rounds in a row never set the same value.
        cart.setLineQuantity(lineId, Decimal(5 + (++step % 2)));
        repainted->repaint();
    }
}

void CartTableAdd(benchmark::State& state) {
    // The application has to exist before any widget is made.
    vyk::bench::benchApplication();
    auto cart = viewsCart();
    CartLinesModel model(*cart);
    // Cart, model and table are declared in the order they depend on each other, so the table is
    // destroyed before the model and the model before the cart.
    CartTable table(model, {});
    table.resize(900, 600);
    table.show();
    // Handles the events that showing the window raises, so the first layout and paint are not
    // charged to the first round.
    QApplication::processEvents();
    // The viewport is passed because a scrolling view draws its rows there and not on its own
    // frame.
    viewsAdd(state, *cart, table, table.view()->viewport());
}
BENCHMARK(CartTableAdd)->Unit(benchmark::kMillisecond);

void CartTableQuantity(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto cart = viewsCart();
    CartLinesModel model(*cart);
    CartTable table(model, {});
    table.resize(900, 600);
    table.show();
    QApplication::processEvents();
    viewsQuantity(state, *cart, table.view()->viewport());
}
BENCHMARK(CartTableQuantity)->Unit(benchmark::kMillisecond);

// The panel calls the factory with itself as host to get its state. Both the panel and the lambda
// refer to the cart, so the cart must outlive the returned panel; the callers declare it first for
// that reason.
std::unique_ptr<CartPanel> viewsPanel(CurrentSale& cart) {
    auto panel = std::make_unique<CartPanel>(
        cart,
        [&cart](CartPanelHost& host) {
            return std::make_unique<CartPanelState>(cart, CartPanelState::Dependencies{}, host);
        },
        false);
    panel->resize(CartPanel::kWidth, 800);
    panel->show();
    QApplication::processEvents();
    return panel;
}

void CartPanelAdd(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto cart = viewsCart();
    auto panel = viewsPanel(*cart);
    viewsAdd(state, *cart, *panel, panel.get());
}
BENCHMARK(CartPanelAdd)->Unit(benchmark::kMillisecond);

// Repaints the panel as a whole, where the table benchmark repaints the viewport of its view.
void CartPanelQuantity(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto cart = viewsCart();
    auto panel = viewsPanel(*cart);
    viewsQuantity(state, *cart, panel.get());
}
BENCHMARK(CartPanelQuantity)->Unit(benchmark::kMillisecond);

// The catalogue is filled before the cart is made and is not changed afterwards. The cart's
// products 0 to 199 are in it at both sizes, so the two runs differ in the size of the list and
// not in the cart. Times that grow with the argument show work that depends on the catalogue.
void CartPanelAddCatalogue(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto catalogue = std::make_shared<std::vector<Product>>();
    catalogue->reserve(static_cast<std::size_t>(state.range(0)));
    for (int i = 0; i < state.range(0); ++i) catalogue->push_back(product(i));
    auto cart = viewsCart(catalogue);
    auto panel = viewsPanel(*cart);
    viewsAdd(state, *cart, *panel, panel.get());
}
BENCHMARK(CartPanelAddCatalogue)->Arg(300)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace cart_views_bench
