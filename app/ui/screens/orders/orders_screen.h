#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "application/orders/order_actions.h"
#include "application/orders/orders_services.h"

class QLabel;
class QStackedWidget;

namespace vyk {

class OrdersBrowserState;
class OrdersPageModel;
class OrdersProgress;
class OrdersTableView;
class ProviderContainer;
class V1Button;
class V1TextInput;

/// Where the orders screen goes.
struct OrdersScreenNavigation {
    std::function<void(const QString&)> push{};  ///< a route on top ("/orders/pending")
    std::function<void(const QString&)> go{};    ///< a route replacing the stack ("/pos")
    std::function<void()> back{};
};

/// The screen of "/orders": the store's invoices and orders of a date range,
/// 20 a page, each opening its sheet of lines and actions. Binds
/// OrdersBrowserState and OrderActions.
class OrdersScreen : public QWidget {
    Q_OBJECT
public:
    OrdersScreen(ProviderContainer& container, OrdersScreenNavigation navigation, QWidget* parent = nullptr);
    OrdersScreen(OrdersServices services, OrderActions::Services actions, OrdersScreenNavigation navigation,
                 QWidget* parent = nullptr);
    ~OrdersScreen() override;

    OrdersBrowserState& state() { return *_state; }
    OrdersTableView* table() const { return _table; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Host;
    class ActionsHost;
    void build();
    void bind();
    void openSheet(const SaleDocument& document);
    void pickRange();
    /// The search field, where typed and scanned keys belong (the arrows and
    /// page keys it passes on to the list).
    void focusWhereTheUserWorks();

    OrdersScreenNavigation _navigation;
    std::unique_ptr<OrdersProgress> _progress;
    std::unique_ptr<Host> _host;
    std::unique_ptr<ActionsHost> _actionsHost;
    std::unique_ptr<OrdersBrowserState> _state;
    std::unique_ptr<OrderActions> _actions;
    bool _loadedOnce = false;
    V1Button* _refresh = nullptr;
    V1Button* _pending = nullptr;
    V1TextInput* _search = nullptr;
    V1Button* _range = nullptr;
    V1Button* _find = nullptr;
    QLabel* _notice = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _empty = nullptr;
    OrdersTableView* _table = nullptr;
    OrdersPageModel* _model = nullptr;
    V1Button* _first = nullptr;
    V1Button* _previous = nullptr;
    QLabel* _pager = nullptr;
    V1Button* _next = nullptr;
    V1Button* _last = nullptr;
};

}  // namespace vyk
