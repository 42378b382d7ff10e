#pragma once

#include <QColor>
#include <QMargins>
#include <QString>
#include <QWidget>
#include <optional>

#include "domain/observable.h"

namespace vyk {

class ProviderContainer;
class KitElidedLabel;

/// In counter mode, "Seller on invoice: " and the seller's name (the given
/// one, else the current sale's invoice name, followed as it changes); hidden
/// and taking no room otherwise.
class CounterSellerLine : public QWidget {
    Q_OBJECT
public:
    CounterSellerLine(ProviderContainer& container, std::optional<QMargins> padding = std::nullopt,
                      std::optional<QString> sellerName = std::nullopt, QColor color = QColor(0xD0, 0xD0, 0xD0),
                      QWidget* parent = nullptr);

    QString text() const;
    /// A fixed seller (the restaurant's table order) or none to follow the cart.
    void setSellerName(std::optional<QString> name);

protected:
    bool event(QEvent* event) override;

private:
    void refresh();

    ProviderContainer& _container;
    std::optional<QString> _seller;
    std::optional<bool> _modeShown;
    KitElidedLabel* _label;
    Subscription _mode;
    Subscription _sale;
};

}  // namespace vyk
