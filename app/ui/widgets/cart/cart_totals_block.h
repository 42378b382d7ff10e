#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "application/sale/cart_totals_rows.h"

namespace vyk {

struct SaleDocument;

/// The cart panel's totals: in the normal layout its rows of label and value
/// (each a sale row high), in the compact layout the grid of two cells a row,
/// 22 high, behind the surcharge and note buttons.
class CartTotalsBlock : public QWidget {
    Q_OBJECT
public:
    CartTotalsBlock(bool compact, std::function<void()> onSurcharge, std::function<void()> onNote,
                    QWidget* parent = nullptr);

    void setDocument(const SaleDocument& document);
    bool compact() const { return _compact; }
    const std::vector<CartTotalsRow>& rows() const { return _rows; }
    /// The compact grid's height for a number of cells: 22 a row of two, at least 44.
    static int compactHeight(int cells);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int rowHeight() const;

    bool _compact;
    std::function<void()> _onSurcharge;
    std::function<void()> _onNote;
    std::vector<CartTotalsRow> _rows;
    bool _hasNote = false;
};

}  // namespace vyk
