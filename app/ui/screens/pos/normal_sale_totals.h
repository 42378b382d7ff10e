#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "application/sale/normal_sale_view.h"

class QGridLayout;
class QLabel;

namespace vyk {

class HeldSaleChips;
class KitElidedLabel;
class ProviderContainer;
class V1Button;

/// The totals panel of the normal sale screen: the money summary, the amount
/// to pay, the action rows and the held-sale chips, updated in place.
class NormalSaleTotals : public QWidget {
    Q_OBJECT
public:
    NormalSaleTotals(std::function<void(NormalSaleButton)> press, std::function<void(const QString&)> resume,
                     std::function<void(const QString&)> remove, QWidget* parent = nullptr,
                     ProviderContainer* container = nullptr);

    void apply(const NormalSaleView& view);
    V1Button* button(NormalSaleButton which) const;
    HeldSaleChips* chips() const { return _chips; }
    /// The action buttons shown now, in their order.
    QList<QWidget*> shownButtons() const;
    /// What stands in the action rows for a button: the button, or its lock mark around it.
    QWidget* slot(NormalSaleButton which) const;
    /// Puts the counter's seller line into the card, above the amount.
    void setSellerLine(QWidget* line);

private:
    std::function<void(NormalSaleButton)> _press;
    QWidget* _card;
    QGridLayout* _rows;
    QList<QLabel*> _rowLabels;
    QList<KitElidedLabel*> _rowValues;
    QWidget* _sellerLine;
    KitElidedLabel* _amount;
    QGridLayout* _actions;
    std::map<NormalSaleButton, V1Button*> _buttons;
    /// Lock marks around the buttons that have a counter key (with a container only).
    ProviderContainer* _container;
    std::map<NormalSaleButton, QWidget*> _badges;
    HeldSaleChips* _chips;
};

}  // namespace vyk
