#pragma once

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>
#include <array>
#include <optional>

#include "core/template_bill.h"
#include "domain/date_time.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/designed_receipt_blocks.h"
#include "hardware/printer/receipt_block.h"

namespace vyk {

class AppLocalizations;

/// A designed template's sizes in receipt pixels for one roll width: font
/// sizes are given in points, paper measures in millimetres.
struct DesignedReceiptMetrics {
    bool k58 = false;  ///< the template's paper is exactly "K58"
    double width = 576;

    static DesignedReceiptMetrics of(const TemplateBill& bill, double width) { return {bill.isK58(), width}; }

    /// Receipt pixels per screen pixel of the designer.
    double unit() const;
    /// The pixel size of a font of `points`.
    double font(double points) const;
    double cellPadding() const;
    /// Side of the logo square.
    double logoSize() const;
    QSizeF barcodeSize() const;
};

/// Everything a designed receipt is laid out from; nothing else is read.
struct DesignedReceiptParams {
    TemplateBill bill{};
    TemplateType templateType = TemplateType::invoice;
    SaleDocument document{};
    double width = 576;  ///< 384 for 58 mm paper, 576 otherwise
    std::optional<QString> storeAddress{};
    std::optional<QString> storePhone{};
    std::optional<QString> hotline{};
    std::optional<QByteArray> logoBytes{};
    std::optional<QImage> logoImage{};  ///< preferred over the bytes
    std::optional<QString> employeeName{};
    const AppLocalizations* l = nullptr;  ///< the current texts when null
    bool preview = false;                 ///< designer: placeholders, no item rows, framed logo
    QString customerCategoryName{};
    bool discountAsPercent = false;
    std::optional<QMap<QString, QString>> previewValues{};
    /// The invoice date of a document without one; the clock when absent.
    std::optional<DateTime> now{};
};

/// A sale document laid out by a designed receipt template: a pure function
/// of its inputs, built once at construction.
class DesignedReceiptWidget final : public ReceiptBlock {
public:
    /// Visibility of the item columns Quantity, Price, ReductionDisplay, DetailAmount.
    struct DetailColumns {
        bool quantity = true;
        bool price = true;
        bool reduction = true;
        bool amount = true;
        int visibleCount() const { return int(quantity) + int(price) + int(reduction) + int(amount); }
    };

    explicit DesignedReceiptWidget(DesignedReceiptParams params);

    /// The whole receipt: one column the receipt's width.
    ReceiptBlockPtr build() const;

    int heightFor(int width) const override { return _content->heightFor(width); }
    void paint(QPainter& painter, const QRect& rect) const override { _content->paint(painter, rect); }

    /// One item cell: the column it shows and how many columns it spans.
    struct ItemCellPlan {
        QString name;
        int span = 1;
        bool operator==(const ItemCellPlan&) const = default;
    };
    /// The table each sale line prints as: its column weights and rows.
    struct ItemTablePlan {
        std::vector<double> weights;
        std::vector<std::vector<ItemCellPlan>> rows;
    };
    /// How a sale line's cells split over rows, for the visible item
    /// columns (`visibleNames`: the visible detail lines in template order).
    static ItemTablePlan itemPlan(DetailColumns columns, bool k58, int numberLine, const QStringList& visibleNames);

    /// Weights of the columns [name, quantity, price, reduction, amount].
    static std::array<double, 5> calcHeaders(DetailColumns columns, bool wide, int numberLine);
    /// Line breaks with the white space around them become one blank.
    static QString _flat(const QString& text);

    DesignedReceiptMetrics _m() const { return DesignedReceiptMetrics::of(_p.bill, _p.width); }
    /// The value a line's Name stands for on this document.
    QString _value(const QString& name) const;
    /// The value printed for a line: its value, or a placeholder in preview.
    QString _shown(const TemplateLine& line) const;
    /// An item cell's text.
    QString _detailValue(const SaleLine& line, const QString& name) const;
    QString _lineReduction(const SaleLine& line) const;
    QString checkInText() const;
    /// The barcode's data; none when no barcode prints.
    std::optional<QString> barcodeData() const;
    DetailColumns detailColumns() const;

    DesignedTextStyle _style(const TemplateLine& line) const;
    DesignedTextStyle _detailStyle(const TemplateLine& line) const;

private:
    DateTime invoiceDate() const;
    QString invoiceCode() const;
    TemplateLine detailLine(const QString& name) const;

    ReceiptBlockPtr _barcodeSection() const;
    ReceiptBlockPtr _locationSection() const;
    ReceiptBlockPtr _headerSection() const;
    ReceiptBlockPtr _detailSection() const;
    ReceiptBlockPtr _summarySection() const;
    ReceiptBlockPtr _logo(const TemplateLine& logoLine) const;
    ReceiptBlockPtr paragraph(const QString& text, const TemplateLine& line) const;

    DesignedReceiptParams _p;
    DateTime _now;
    ReceiptBlockPtr _content;
};

/// Qt alignment of a template line's HorizontalAlignment.
Qt::Alignment designedAlignment(const QString& horizontalAlignment);

}  // namespace vyk
