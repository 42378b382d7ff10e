#pragma once

#include <QWidget>
#include <vector>

#include "application/sale/cart_totals_rows.h"

namespace vyk {

struct SaleDocument;

/// The cart panel's totals in its normal layout: rows of label and value,
/// each a sale row high (the compact layout shows RestaurantOrderTotals).
class CartTotalsBlock : public QWidget {
    Q_OBJECT
public:
    explicit CartTotalsBlock(QWidget* parent = nullptr);

    void setDocument(const SaleDocument& document);
    const std::vector<CartTotalsRow>& rows() const { return _rows; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int rowHeight() const;

    std::vector<CartTotalsRow> _rows;
};

}  // namespace vyk
