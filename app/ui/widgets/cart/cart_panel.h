#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "application/cart/cart_panel_state.h"
#include "application/pay/dialogs/salesperson_choices.h"
#include "domain/observable.h"
#include "domain/sale/sale_document.h"

class QLabel;
class QScrollArea;
class QStackedLayout;

namespace vyk {

class AdjustValueBox;
class CartBand;
class CartCodeLabel;
class CartEmptyState;
class CartFieldLabel;
class CartLineView;
class CartLinesModel;
class CartPanelLineDelegate;
class CartRemoveButton;
class CartTotalsBlock;
class CustomerFieldsText;
class SalespersonDropdown;
class KitElidedLabel;
class ProviderContainer;
class RestaurantOrderTotals;
class V1Button;
enum class CartTarget;

/// The cart column of the quick sale screen, 350 wide: customer, amount
/// due, code and invoice discount (and surcharge), salesperson, the lines,
/// totals with the invoice note, and the action bar. It binds a
/// CartPanelState and keeps nothing of its own; the normal or compact
/// layout follows the window's metrics. Everything above the action bar
/// scrolls as one ("cart-panel-scroll") when the window is too short for
/// the lines to keep 64.
class CartPanel : public QWidget, public CartPanelHost {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    explicit CartPanel(ProviderContainer& container, QWidget* parent = nullptr);
    /// With a state built by the caller (tests); `bind` gives it this panel as host.
    /// `container`, when given, feeds the staff list, the customer's custom
    /// fields and the lines' custom-field summaries.
    CartPanel(CurrentSale& sale, std::function<std::unique_ptr<CartPanelState>(CartPanelHost&)> bind, bool compact,
              ProviderContainer* container = nullptr, QWidget* parent = nullptr);
    ~CartPanel() override;

    CartPanelState& state() const { return *_state; }
    CartLineView* lines() const { return _lines; }
    V1Button* actionButton(CartPanelAction action) const;
    bool compact() const { return _compact; }
    /// Switches between the normal and the compact layout as the window's
    /// height crosses 700 (on from the container's constructor).
    void followWindowHeight(bool follow);
    /// Ends hover fades at once (pictures).
    void finishFades();

    // CartPanelHost
    bool isShown() const override;
    void showSnackBar(const QString& text) override;
    QObject* dialogAnchor() override;
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) override;
    QCoro::Task<void> showHeldSalesSheet() override;

    /// Shows the held-sales sheet (the cart view's routine, bound by the screen).
    std::function<QCoro::Task<void>(QWidget*)> heldSalesSheet;

signals:
    /// The panel was built again (another layout): its controls are new and
    /// take their place in the screen's Tab chain again.
    void rebuilt();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build(CurrentSale& sale, ProviderContainer* container);
    /// Builds the panel again in the layout the window's height asks for.
    void relayout();
    void bindView();
    void fitScroll();
    void tapLine(const QString& lineId, CartTarget target);

    bool _compact = false;
    bool _followsWindow = false;
    bool _relayoutQueued = false;
    ProviderContainer* _container = nullptr;
    QWidget* _bar = nullptr;
    std::unique_ptr<CartPanelState> _state;
    std::unique_ptr<CartLinesModel> _model;
    QScrollArea* _scroll = nullptr;
    QWidget* _scrolled = nullptr;
    QWidget* _customerBand = nullptr;
    KitElidedLabel* _customerName = nullptr;
    KitElidedLabel* _customerSubtitle = nullptr;
    CartRemoveButton* _clearCustomer = nullptr;
    KitElidedLabel* _amount = nullptr;
    CartCodeLabel* _code = nullptr;
    QWidget* _discountLock = nullptr;
    CartFieldLabel* _discountLabel = nullptr;
    AdjustValueBox* _discount = nullptr;
    CartBand* _surchargeRow = nullptr;
    AdjustValueBox* _surcharge = nullptr;
    CartFieldLabel* _staffLabel = nullptr;
    SalespersonDropdown* _seller = nullptr;
    CustomerFieldsText* _customerFields = nullptr;
    /// What the customer fields were last given.
    QString _fieldsCustomerId;
    bool _fieldsDefaultCustomer = false;
    OrderedTextMap _fieldsValues;
    Subscription _bundle;
    std::optional<SalespersonChoices::Wanted> _wanted;
    QStackedLayout* _lineStack = nullptr;
    CartEmptyState* _empty = nullptr;
    CartLineView* _lines = nullptr;
    CartPanelLineDelegate* _delegate = nullptr;
    CartTotalsBlock* _totals = nullptr;
    RestaurantOrderTotals* _compactTotals = nullptr;
    QWidget* _noteRow = nullptr;
    KitElidedLabel* _note = nullptr;
    std::map<CartPanelAction, V1Button*> _buttons;
    int _chromeHeight = 0;
};

}  // namespace vyk
