#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "application/cart/cart_panel_view.h"
#include "application/sale/sale_screen_host.h"
#include "domain/decimal.h"

namespace vyk {

class CurrentSale;
class ProviderContainer;
class SaleCompletion;
struct SaleLine;
struct StaffUser;

/// What the cart panel's state needs of its widget beyond a sale screen
/// host: the invoice-note dialog and the held-sales sheet.
class CartPanelHost : public SaleScreenHost {
public:
    /// The cart panel is the tile screen's.
    SaleScreenKind screenKind() const final { return SaleScreenKind::tile; }
    /// The note as typed (possibly empty), or none when cancelled.
    virtual QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) = 0;
    virtual QCoro::Task<void> showHeldSalesSheet() = 0;
};

/// The cart panel without its widgets: what it shows (`view()`, rebuilt on
/// every change of the cart) and what its taps do. Every action changes the
/// cart only through CurrentSale's operations or the pay pipeline's steps;
/// after each wait it goes on only while the panel is shown and the cart
/// still holds the same document.
class CartPanelState : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        std::function<std::shared_ptr<SaleCompletion>()> completion{};
        /// The inputs other than the cart's own (its document and flags are read here).
        std::function<CartPanelInputs()> inputs{};
        std::function<bool(GuardHost&, const QString& key)> ensureCounterAction{};
        std::function<bool(GuardHost&)> ensureCanEditPrice{};
        /// `invoice`: the invoice discount, else a line's.
        std::function<bool(GuardHost&, bool invoice)> ensureCanApplyReduction{};
        std::function<QCoro::Task<bool>(GuardHost&, QString lineId, Decimal quantity)> ensureLineInStock{};
        /// The pay flow of the "Pay" button and the "Print QR" flow.
        std::function<QCoro::Task<void>(SaleScreenHost&)> pay{};
        std::function<QCoro::Task<void>(SaleScreenHost&)> printQr{};
        /// The "Print" flow; without one the state prints through the completion itself.
        std::function<QCoro::Task<void>(SaleScreenHost&)> printBill{};
        /// Logs a print step that threw (tag "print").
        std::function<void(const QString&)> logPrintError{};
    };

    CartPanelState(CurrentSale& sale, Dependencies dependencies, CartPanelHost& host, QObject* parent = nullptr);
    static std::unique_ptr<CartPanelState> fromContainer(ProviderContainer& container, CartPanelHost& host,
                                                         bool compact);
    /// The dependencies over the container's providers.
    static Dependencies dependenciesOf(ProviderContainer& container);

    const CartPanelView& view() const { return _view; }
    CurrentSale& sale() const { return *_sale; }
    void setCompact(bool compact);
    /// Builds the view again (inputs outside the cart changed).
    void refresh();

    // ---- line actions ----
    void removeLine(const QString& lineId);
    /// Quantity − 1 without a stock check (0 removes the line).
    void stepDown(const QString& lineId);
    QCoro::Task<void> stepUp(QString lineId);
    QCoro::Task<void> editLine(QString lineId);
    QCoro::Task<void> editLineQuantity(QString lineId);
    QCoro::Task<void> editLineDiscount(QString lineId);
    QCoro::Task<void> editLinePrice(QString lineId);
    QCoro::Task<void> editLineNote(QString lineId);

    // ---- header ----
    QCoro::Task<void> pickCustomer();
    void clearCustomer();
    /// Records the staff picker's choice as the sale's seller.
    void setSalesperson(const StaffUser& member, bool pickedByHand);
    QCoro::Task<void> editDiscount();
    QCoro::Task<void> editSurcharge();
    QCoro::Task<void> editNote();

    // ---- action bar ----
    /// Runs a button's action; nothing for a button not shown or disabled.
    QCoro::Task<void> run(CartPanelAction action);
    QCoro::Task<void> printBill();
    QCoro::Task<void> hold();
    QCoro::Task<void> deleteSale();

signals:
    void changed();

private:
    std::optional<SaleLine> lineOf(const QString& lineId) const;
    bool stillOn(const QPointer<CartPanelState>& self, const QString& documentId) const;
    std::shared_ptr<SaleCompletion> completion() const;

    CurrentSale* _sale;
    Dependencies _deps;
    CartPanelHost& _host;
    bool _compact = false;
    CartPanelView _view;
    /// Subscriptions to the providers the view reads.
    std::vector<std::shared_ptr<void>> _keepAlive;
};

/// "Print error: <error>" in the current language.
QString cartPrintErrorText(const QString& error);

}  // namespace vyk
