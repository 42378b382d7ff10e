#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "application/orders/invoice_lookup_state.h"

class QLabel;
class QStackedWidget;

namespace vyk {

class LookupResultsModel;
class OrdersProgress;
class OrdersTableView;
class ProviderContainer;
class V1Button;
class V1Dropdown;
class V1TextInput;

/// The invoice or order lookup as a widget: embedded with `onPicked`
/// (the chosen document goes to it and the view stays), or in a dialog,
/// which `close` ends with the chosen document or nothing. Binds
/// InvoiceLookupState. In the search field Enter only keeps the text; in the
/// table Enter confirms the current row; Escape closes.
class InvoiceLookupView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        LookupMode mode = LookupMode::invoices;
        QString onlyCustomerId{};
        std::function<void(const SaleDocument&)> onPicked{};
        /// In a dialog: closes it with the document, or with nothing.
        std::function<void(std::optional<SaleDocument>)> close{};
    };

    InvoiceLookupView(ProviderContainer& container, Options options, QWidget* parent = nullptr);
    InvoiceLookupView(OrdersServices services, Options options, QWidget* parent = nullptr);
    ~InvoiceLookupView() override;

    InvoiceLookupState& state() { return *_state; }
    OrdersTableView* table() const { return _table; }
    V1TextInput* searchField() const { return _search; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Host;
    void build();
    void bind();
    void pickDay(bool from);
    bool inDialog() const { return !_options.onPicked; }

    Options _options;
    std::unique_ptr<OrdersProgress> _progress;
    std::unique_ptr<Host> _host;
    std::unique_ptr<InvoiceLookupState> _state;
    bool _loadedOnce = false;
    V1TextInput* _search = nullptr;
    V1Button* _from = nullptr;
    V1Button* _to = nullptr;
    V1Button* _select = nullptr;
    QLabel* _message = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _empty = nullptr;
    OrdersTableView* _table = nullptr;
    LookupResultsModel* _model = nullptr;
    std::shared_ptr<const void> _shownSource;
};

/// The lookup in a dialog 40 pixels in from the window's edges (at most
/// 1100 × 640): the chosen document with its lines, or nothing when closed.
QCoro::Task<std::optional<SaleDocument>> showInvoiceLookupDialog(QWidget* context, ProviderContainer& container,
                                                                 LookupMode mode = LookupMode::invoices,
                                                                 QString onlyCustomerId = QString());
QCoro::Task<std::optional<SaleDocument>> showOrderLookupDialog(QWidget* context, ProviderContainer& container,
                                                               QString onlyCustomerId = QString());
/// The same over given services (tests).
QCoro::Task<std::optional<SaleDocument>> showInvoiceLookupDialogWith(QWidget* context, OrdersServices services,
                                                                     LookupMode mode, QString onlyCustomerId);

}  // namespace vyk
