#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "application/container/provider_container.h"
#include "application/pay/dialogs/salesperson_choices.h"
#include "application/restaurant/order_panel_view.h"

class QLabel;
class QStackedLayout;
class QTimer;

namespace vyk {

class AdjustValueBox;
class CartLineView;
class CartLinesModel;
class CartRemoveButton;
class CounterSellerLine;
class KitElidedLabel;
class OrderPanelCustomerChip;
class CustomerFieldsText;
class OrderPanelHeaderText;
class OrderPanelIconButton;
class OrderPanelLineDelegate;
class RestaurantOrderEdits;
class RestaurantOrderTotals;
class RestaurantScreenState;
class SalespersonDropdown;
class V1Button;
enum class CartTarget;

/// The order column of the restaurant screen, 350 wide: header (table,
/// status, time, guests, code), amount, customer and invoice discount, staff,
/// the lines, compact totals, the counter seller and the action buttons
/// (Serving or Pay, Kitchen, Print, Cancel). It keeps no data: it shows the
/// state and hands every control to the state's flows or the order edits.
/// The lines are a CartLineView over the order's lines (Up/Down, Left/Right,
/// Space, +/−, Delete); Enter and Escape are left to the screen.
class RestaurantOrderPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 350;

    /// `container`, when given, feeds the table sets, the staff list, the
    /// signed-in user, the counter keys and the counter seller line.
    RestaurantOrderPanel(RestaurantScreenState& state, RestaurantOrderEdits& edits,
                         ProviderContainer* container = nullptr, QWidget* parent = nullptr);
    ~RestaurantOrderPanel() override;

    const OrderPanelView& view() const { return _view; }
    bool compact() const { return _compact; }
    /// Chooses the size set (tests and pictures); otherwise it follows the window.
    void setCompact(bool compact);
    /// Reads the state again (the state's `changed` does it by itself).
    void refresh();
    /// How many times the panel was refreshed (for tests).
    int refreshCount() const { return _refreshes; }

    CartLineView* lines() const { return _lines; }
    OrderPanelHeaderText* header() const { return _header; }
    /// The hint shown without an order; it wraps rather than cuts.
    QLabel* hintLabel() const { return _hintText; }
    OrderPanelIconButton* guestsButton() const { return _guests; }
    OrderPanelCustomerChip* customerChip() const { return _chip; }
    AdjustValueBox* discountBox() const { return _discount; }
    SalespersonDropdown* staffPicker() const { return _staff; }
    V1Button* servingButton() const { return _serving; }
    V1Button* payButton() const { return _pay; }
    V1Button* kitchenButton() const { return _kitchen; }
    V1Button* printButton() const { return _print; }
    V1Button* cancelButton() const { return _cancel; }
    /// Ends hover fades at once (pictures).
    void finishFades();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void tapLine(const QString& lineId, CartTarget target);
    OrderPanelView::Inputs inputs() const;
    void followStaffWanted();
    /// The shown table's place in the occupied, reserved and printed sets.
    struct TableSetsPlace {
        QString tableId{};
        bool occupied = false;
        bool reserved = false;
        bool printed = false;
        bool operator==(const TableSetsPlace&) const = default;
    };
    TableSetsPlace tableSetsPlace() const;
    /// A table set moved: refreshes only when the shown table's place in it did.
    void tableSetsMoved();

    RestaurantScreenState& _state;
    RestaurantOrderEdits& _edits;
    ProviderContainer* _container;
    bool _compact = false;
    bool _compactChosen = false;
    OrderPanelView _view;
    TableSetsPlace _shownPlace;
    /// What every line row and the empty list paint besides the lines.
    struct LinesLook {
        bool discountLocked = false;
        bool priceLocked = false;
        QString hint{};
        bool operator==(const LinesLook&) const = default;
    };
    std::optional<LinesLook> _linesLook;
    /// What each action button was last given, and each one's share of the row.
    struct ShownButton {
        OrderPanelButton button{};
        qreal fontSize = 0;
        bool operator==(const ShownButton&) const = default;
    };
    std::map<V1Button*, ShownButton> _shownButtons;
    std::map<V1Button*, int> _buttonFlex;
    int _refreshes = 0;
    std::optional<SalespersonChoices::Wanted> _wanted;

    OrderPanelHeaderText* _header = nullptr;
    OrderPanelIconButton* _guests = nullptr;
    KitElidedLabel* _amount = nullptr;
    QStackedLayout* _bodyStack = nullptr;
    QWidget* _hint = nullptr;
    QLabel* _hintText = nullptr;
    OrderPanelCustomerChip* _chip = nullptr;
    CustomerFieldsText* _customerFields = nullptr;
    CartRemoveButton* _clearCustomer = nullptr;
    QWidget* _discountLock = nullptr;
    KitElidedLabel* _discountLabel = nullptr;
    AdjustValueBox* _discount = nullptr;
    KitElidedLabel* _staffLabel = nullptr;
    SalespersonDropdown* _staff = nullptr;
    std::unique_ptr<CartLinesModel> _model;
    OrderPanelLineDelegate* _delegate = nullptr;
    CartLineView* _lines = nullptr;
    RestaurantOrderTotals* _totals = nullptr;
    CounterSellerLine* _sellerLine = nullptr;
    V1Button* _serving = nullptr;
    V1Button* _pay = nullptr;
    V1Button* _kitchen = nullptr;
    V1Button* _print = nullptr;
    V1Button* _cancel = nullptr;
    QTimer* _minuteTick = nullptr;
    std::vector<Subscription> _subscriptions;
};

}  // namespace vyk
