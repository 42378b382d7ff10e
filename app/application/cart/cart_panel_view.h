#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/session.h"
#include "domain/catalog/customer_category.h"
#include "domain/counter/counter_permission_set.h"
#include "domain/params/system_params.h"

namespace vyk {

struct SaleDocument;

/// The cart panel's commands, in the order of the action bar.
enum class CartPanelAction { save, saveAndPrint, pay, print, exit, newInvoice, pause, printQr, remove };
/// The gradients of the action bar.
enum class CartButtonFace { save, pay, dialog, danger };

struct CartPanelButton {
    CartPanelAction action;
    QString label{};
    CartButtonFace face = CartButtonFace::dialog;
    bool blackText = false;
    bool shown = false;
    bool enabled = false;
    /// The counter operator lacks the button's key (a mark only; it still works).
    bool locked = false;
};

/// What the panel reads to decide what it shows.
struct CartPanelInputs {
    const SaleDocument* document = nullptr;
    bool editing = false;
    bool savedInvoiceLocked = false;
    bool customerLocked = false;
    bool compact = false;
    /// None while the store parameters are not loaded.
    std::optional<SystemParams> params{};
    /// None when no counter permission set governs the terminal.
    std::optional<CounterPermissionSet> counter{};
    std::optional<Session> session{};
    std::vector<CustomerCategory> categories{};
};

/// Everything the cart panel shows, in the current language.
struct CartPanelView {
    QString customerName{};
    QString customerSubtitle{};
    bool subtitleAmber = false;
    bool showClearCustomer = false;
    bool customerTappable = true;

    QString amount{};

    QString code{};
    QString discountLabel{};
    QString discountValue{};
    bool discountDimmed = true;
    bool discountLocked = false;
    bool showSurchargeRow = true;
    QString surchargeLabel{};
    QString surchargeValue{};
    bool surchargeDimmed = true;

    QString staffLabel{};
    QString sellerName{};
    QString sellerUserId{};
    /// The signed-in user the staff picker falls back on ("" and "—" without one).
    QString sellerFallbackId{};
    QString sellerFallbackName{};

    bool empty = true;
    QString emptyText{};
    bool lineDiscountLocked = false;
    bool linePriceLocked = false;

    QString note{};
    QString noteHint{};

    std::vector<CartPanelButton> firstRow{};
    std::vector<CartPanelButton> secondRow{};

    const CartPanelButton* button(CartPanelAction action) const;
};

/// The panel's texts, flags and buttons for a cart, as the action bar's
/// tables decide them.
CartPanelView cartPanelView(const CartPanelInputs& inputs);

/// The customer band's subtitle: the group label, then the points held and
/// earned when there is a customer.
QString cartCustomerSubtitle(const SaleDocument& document, const std::vector<CustomerCategory>& categories);

}  // namespace vyk
