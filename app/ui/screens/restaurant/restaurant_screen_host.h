#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

#include "ui/screens/restaurant/restaurant_dialog_host.h"
#include "application/sale/sale_screen_host.h"

namespace vyk {

class ProviderContainer;
class RestaurantPaySteps;

/// What the restaurant state and the shared pay pipeline need of the
/// restaurant screen: shown and top route, the snack bar, the kit's dialogs
/// and the restaurant's own dialogs over the screen, and the pay steps of the
/// shared sale completion.
class RestaurantScreenHost : public RestaurantDialogHost, public SaleScreenHost {
public:
    RestaurantScreenHost(ProviderContainer& container, QWidget* screen);
    ~RestaurantScreenHost() override;

    // RestaurantHost and GuardHost
    bool isShown() const override;
    /// The top route with no kit dialog over the screen.
    bool isTopRoute() const override;
    void toast(const QString& text) override;
    void showSnackBar(const QString& text) override { toast(text); }
    QObject* dialogAnchor() override { return _screen.data(); }
    SaleScreenKind screenKind() const override { return SaleScreenKind::restaurant; }
    QWidget* dialogContext() override { return _screen.data(); }
    void showMessage(const QString& title, const QString& text) override;

    QCoro::Task<bool> ensureCounterAction(QString key) override;
    QCoro::Task<bool> confirm(QString title, QString noLabel, QString yesLabel) override;
    QCoro::Task<bool> unlock(std::function<bool(const QString&)> check) override;

    QCoro::Task<bool> ensureWorkSessionOpen() override;
    QCoro::Task<bool> ensureStockForPay(SaleDocument order) override;
    QCoro::Task<bool> runInvoiceRuleGate(SaleDocument& order, std::function<void()> changed,
                                         std::function<QCoro::Task<bool>()> pickCustomer) override;
    QCoro::Task<std::optional<PickedCustomer>> showCustomerPicker() override;
    QCoro::Task<std::optional<PaymentOutcome>> showPaymentDialog(SaleDocument order,
                                                                 std::optional<PaymentMethod> presetMethod) override;
    QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount) override;
    QCoro::Task<std::optional<QString>> loanLimitError(SaleDocument order) override;
    QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleDocument& invoice) override;
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) override;
    QCoro::Task<RestaurantPrintReport> printProvisionalBill(SaleDocument order) override;
    void claimPaymentQrIfAny(SaleDocument invoice) override;
    void showInvoiceRejected(QString text, SaleDocument invoice) override;

    RestaurantPaySteps& paySteps();

private:
    ProviderContainer& _container;
    QPointer<QWidget> _screen;
    std::unique_ptr<RestaurantPaySteps> _paySteps;
};

}  // namespace vyk
