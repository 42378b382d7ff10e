#include "application/restaurant/restaurant_browse_actions.h"

#include "application/restaurant/restaurant_browse_rules.h"
#include "application/restaurant/restaurant_host.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "domain/sale/order_calculator.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

class BasicBrowseActions : public RestaurantBrowseActions {
public:
    BasicBrowseActions(RestaurantScreenState& state, RestaurantHost& host,
                       std::function<std::shared_ptr<const OrderCalculator>()> calculator,
                       std::function<std::vector<DiningTable>()> tables, std::function<void()> showTables)
        : _state(state),
          _host(host),
          _calculator(std::move(calculator)),
          _tables(std::move(tables)),
          _showTables(std::move(showTables)) {}

    QCoro::Task<void> addDish(Product product, std::optional<ProductUnitProduct> unit) override {
        if (!_state.order()) {
            _host.toast(pickText("Chọn bàn trước khi gọi món", "Pick a table before ordering",
                                 "Choisissez une table avant de commander"));
            co_return;
        }
        const auto calculator = _calculator ? _calculator() : nullptr;
        if (!calculator) co_return;
        _state.mutate([&](SaleDocument& order) { calculator->addProduct(order, product, unit, Decimal(1)); });
    }

    void assignCustomer(const Customer& customer) override {
        if (!_state.order()) {
            _host.toast(pickText("Chọn bàn trước khi chọn khách hàng", "Pick a table before choosing a customer",
                                 "Choisissez une table avant de choisir un client"));
            return;
        }
        _state.mutate([&](SaleDocument& order) {
            order.customerId = customer.customerId;
            order.customerName = customer.customerName;
            order.customerCode = customer.customerCode;
        });
        if (_showTables) _showTables();
    }

    QCoro::Task<void> addCustomer() override { co_return; }

    QCoro::Task<void> tapTable(DiningTable table, QString areaName, bool occupied) override {
        if (occupied) {
            co_await _state.selectTable(std::move(table), std::move(areaName));
        } else {
            co_await _state.selectTable(std::move(table), std::move(areaName), NewTicketResult{});
        }
    }

    QCoro::Task<void> openLookedUpOrder(SaleDocument document) override {
        if (browse_rules::actionForLookedUpDoc(document) != LookedUpDocAction::openTable) co_return;
        if (document.tableId.isEmpty()) {
            _host.toast(pickText("Đơn này không gắn với bàn nào", "This order is not linked to any table",
                                 "Cette commande n'est liée à aucune table"));
            co_return;
        }
        for (const auto& table : _tables ? _tables() : std::vector<DiningTable>{}) {
            if (table.tableId != document.tableId) continue;
            co_await _state.selectTable(table, QString());
            if (_showTables) _showTables();
            co_return;
        }
        const QString name = document.tableName.value_or(document.tableId);
        _host.toast(pickText("Không tìm thấy bàn \"%1\"", "Table \"%1\" not found", "Table « %1 » introuvable").arg(name));
    }

private:
    RestaurantScreenState& _state;
    RestaurantHost& _host;
    std::function<std::shared_ptr<const OrderCalculator>()> _calculator;
    std::function<std::vector<DiningTable>()> _tables;
    std::function<void()> _showTables;
};

}  // namespace

std::unique_ptr<RestaurantBrowseActions> basicBrowseActions(
    RestaurantScreenState& state, RestaurantHost& host,
    std::function<std::shared_ptr<const OrderCalculator>()> calculator,
    std::function<std::vector<DiningTable>()> tables, std::function<void()> showTables) {
    return std::make_unique<BasicBrowseActions>(state, host, std::move(calculator), std::move(tables),
                                                std::move(showTables));
}

}  // namespace vyk
