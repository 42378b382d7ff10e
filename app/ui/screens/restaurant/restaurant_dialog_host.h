#pragma once

#include <QWidget>

#include "application/restaurant/restaurant_host.h"
#include "application/sale/sale_screen_services.h"
#include "ui/widgets/customer_picker_dialog.h"

namespace vyk {

class ProviderContainer;

/// The restaurant host's dialogs as widgets over `dialogContext()`: the
/// order edits (ticket, guests, notes, the line and money dialogs, with the
/// product's note tags), the split-bill dialogs and the table picker. The
/// screen's host derives from it and adds what only the screen knows.
class RestaurantDialogHost : public RestaurantHost {
public:
    explicit RestaurantDialogHost(ProviderContainer* container = nullptr) : _container(container) {}

    /// The widget the dialogs open over.
    virtual QWidget* dialogContext() = 0;
    /// The customer editor for a new customer; adding customers is off without it.
    CustomerEditorOpener customerEditor{};

    QCoro::Task<std::optional<NewTicketResult>> showNewTicket(NewTicketRequest request) override;
    QCoro::Task<std::optional<std::int64_t>> editGuests(std::int64_t current) override;
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString current) override;
    QCoro::Task<std::optional<LineEdit>> editLine(SaleLine line, SaleDocument order) override;
    QCoro::Task<std::optional<Decimal>> editLineQuantity(Decimal quantity, QString productName) override;
    QCoro::Task<std::optional<Decimal>> editLinePrice(Decimal price, QString productName) override;
    QCoro::Task<std::optional<AdjustmentValue>> editLineDiscount(Decimal amount, Decimal percent, QString productName,
                                                                 Decimal unitPrice) override;
    QCoro::Task<std::optional<QString>> editLineNote(SaleLine line) override;
    QCoro::Task<std::optional<AdjustmentValue>> editOrderDiscount(Decimal amount, Decimal percent,
                                                                  Decimal maxAmount) override;
    QCoro::Task<std::optional<AdjustmentValue>> editOrderSurcharge(Decimal amount, Decimal percent) override;
    bool canCreateCustomer() const override { return static_cast<bool>(customerEditor); }
    QCoro::Task<std::optional<Customer>> createCustomer() override;

    QCoro::Task<std::optional<SplitMethod>> showSplitMethodDialog() override;
    QCoro::Task<bool> showSplitEqualDialog(SaleDocument order, bool mayPay,
                                           std::function<QCoro::Task<void>(SaleDocument)> printOne,
                                           std::function<QCoro::Task<void>(SaleDocument, int)> printAll) override;
    QCoro::Task<std::optional<std::vector<LinePick>>> pickSplitQuantities(SaleDocument order, QString title,
                                                                          QString confirmLabel) override;
    QCoro::Task<std::optional<DiningTable>> pickTable(TablePickRequest request) override;

    /// The product's note tags from the local database (none on a failure, logged).
    QStringList noteTagsOf(const QString& productId) const;

protected:
    /// The restaurant's row of the sale screens' binding table.
    SaleScreenServices services() const;

private:
    ProviderContainer* _container;
};

}  // namespace vyk
