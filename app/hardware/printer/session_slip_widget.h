#pragma once

#include <QByteArray>
#include <memory>

#include "core/pos_settings_enums.h"
#include "hardware/printer/receipt_block.h"
#include "hardware/printer/session_slip.h"

namespace vyk {

/// The shift slip laid out black on white for the receipt printer: sections
/// side by side on wide paper, the products table, the signature block.
class SessionSlipWidget final : public ReceiptBlock {
public:
    SessionSlipWidget(SessionSlip slip, bool wide, int baseFontSize, int titleFontSize);

    int heightFor(int width) const override;
    void paint(QPainter& painter, const QRect& rect) const override;

private:
    ReceiptBlockPtr build() const;

    SessionSlip _slip;
    bool _wide;
    int _baseSize;
    int _titleSize;
    ReceiptBlockPtr _layout;
};

/// The whole ESC/POS job of a shift slip: the slip as one raster at the
/// paper's dot width, three line feeds, the cut. K58 is narrow; every other
/// paper prints as 80 mm.
QByteArray buildSessionSlipBytes(const SessionSlip& slip, PaperSize paper);

}  // namespace vyk
