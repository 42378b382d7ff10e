#pragma once

#include <QString>
#include <vector>

#include "hardware/printer/kitchen_ticket.h"
#include "hardware/printer/receipt_block.h"

namespace vyk {

class AppLocalizations;
struct SaleDocument;

/// The kitchen ticket black on white: title, table, order, time and guests,
/// the dishes to prepare, and the cancelled ones struck through.
class KitchenTicketWidget final : public ReceiptBlock {
public:
    KitchenTicketWidget(const SaleDocument& document, const std::vector<KitchenChange>& changes,
                        const QString& timeText, int baseFontSize, int largeFontSize, const AppLocalizations& l);

    int heightFor(int width) const override { return _layout->heightFor(width); }
    void paint(QPainter& painter, const QRect& rect) const override;

    /// fmtQty without a trailing ",0" / ".0".
    static QString quantityText(const Decimal& quantity);

private:
    ReceiptBlockPtr _layout;
};

}  // namespace vyk
