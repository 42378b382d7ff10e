/*
 * Turns a sale document and a receipt template into a tree of receipt blocks that can be measured
 * and painted. The constructor stores the parameters, fixes the fallback time and then calls
 * build(), which stacks the template's sections from top to bottom; a section with nothing to show
 * returns null and is left out. Label texts come from the template lines, while _value, _shown and
 * _detailValue look up the document's side by the line's name. Pixel sizes go through
 * DesignedReceiptMetrics, so they follow the paper kind and the receipt width. At load time the
 * last part registers a factory that builds the same layout from a thermal receipt request.
 */
#include "hardware/printer/designed_receipt_widget.h"

#include <QRegularExpression>
#include <cmath>

#include "core/money_format.h"
#include "domain/sale/invoice_adjustments.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/receipt_graphics.h"
#include "hardware/printer/thermal_receipt_widget.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// Screen pixels per millimetre, as the designer measured its paper.
constexpr double kDesignedPxPerMm = 37.79527559055118;

/// Point sizes of the 80 mm template with a fixed pixel size at width 576.
std::optional<double> designedK80FontTable(double points) {
    // The cast below would cut 12.5 to 12 and return 25, so fractional sizes leave here and get
    // the caller's linear rule instead.
    if (points != std::floor(points)) return std::nullopt;
    switch (static_cast<int>(points)) {
    case 10: return 23;
    case 11: return 24;
    case 12: return 25;
    case 13: return 26;
    case 14: return 27;
    case 15: return 28;
    case 16: return 29;
    case 20: return 38;
    default: return std::nullopt;
    }
}

// A missing value and one of blanks both come out as an empty string, so callers need only one
// isEmpty() test to choose a fallback.
QString designedTrimmed(const std::optional<QString>& value) {
    return value.value_or(QString()).trimmed();
}

std::shared_ptr<DesignedTable> designedTableOf(std::vector<double> weights, std::vector<DesignedTableRow> rows,
                                               double padding) {
    return std::make_shared<DesignedTable>(std::move(weights), std::move(rows), padding);
}

/// The columns of a DesignedTable that a two-column side-by-side layout uses.
ReceiptBlockPtr designedColumnOf(std::vector<ReceiptBlockPtr> blocks) {
    return std::make_shared<ReceiptColumn>(std::move(blocks));
}

}  // namespace

double DesignedReceiptMetrics::unit() const {
    // The paper is 5.2 or 7.6 times the constant wide, that is 196.5 or 287.2 designer pixels. A
    // width of 384 on K58 gives about 1.954, and 576 on other paper about 2.005.
    return width / ((k58 ? 5.2 : 7.6) * kDesignedPxPerMm);
}

double DesignedReceiptMetrics::font(double points) const {
    if (k58) return points * unit();
    // Sizes outside the table use 2.3 pixels per point, and both kinds are then scaled from the
    // 576 base. At width 576, 12 points give 25 and 18 points give 41.4; at 288 they give half of
    // that.
    return designedK80FontTable(points).value_or(points * 2.3) * width / 576.0;
}

double DesignedReceiptMetrics::cellPadding() const {
    return unit() * 1.889763779527559;
}

double DesignedReceiptMetrics::logoSize() const {
    // The K58 divisor is the paper width in designer pixels, so that branch scales like unit():
    // 384 gives about 92.3. The other branch holds a size already measured at width 576, about
    // 132.3 there.
    return k58 ? width / 196.53543307086613 * 47.24409448818897 : width / 576.0 * 132.28346456692913;
}

QSizeF DesignedReceiptMetrics::barcodeSize() const {
    if (k58) {
        const double scale = width / 196.53543307086613;
        // At width 384 this is about 295.4 by 55.4; _barcodeSection rounds it to whole pixels.
        return {scale * 151.1811023622047, scale * 28.346456692913385};
    }
    const double scale = width / 576.0;
    return {scale * 434.64566929133855, scale * 56.69291338582677};
}

Qt::Alignment designedAlignment(const QString& horizontalAlignment) {
    // The comparison is exact and case-sensitive. An empty or unknown name falls through to left
    // alignment.
    if (horizontalAlignment == u"Center") return Qt::AlignHCenter;
    if (horizontalAlignment == u"Right") return Qt::AlignRight;
    if (horizontalAlignment == u"Stretch") return Qt::AlignJustify;
    return Qt::AlignLeft;
}

DesignedReceiptWidget::DesignedReceiptWidget(DesignedReceiptParams params)
    : _p(std::move(params)), _now(_p.now.value_or(DateTime::now())) {
    // build() uses both _p and _now, so it has to run after the initialisers. heightFor and paint
    // rely on _content being set here.
    _content = build();
}

QString DesignedReceiptWidget::_flat(const QString& text) {
    // The white space class also matches line breaks, so a run of several breaks gives a single
    // blank: "A \n\n B" becomes "A B". The pattern is static to be compiled only once.
    static const QRegularExpression breaks(QStringLiteral("\\s*\\n\\s*"));
    QString flat = text;
    return flat.replace(breaks, QStringLiteral(" "));
}

DesignedTextStyle DesignedReceiptWidget::_style(const TemplateLine& line) const {
    return DesignedTextStyle{.family = designedFontFamily(_p.bill.fontFamily),
                             .pixelSize = _m().font(line.fontSize),
                             .semiBold = line.bold,
                             .italic = line.italic,
                             .underline = line.underline,
                             .align = designedAlignment(line.horizontalAlignment)};
}

// Item cells take only the size and alignment of their template line. Bold, italic and underline
// stay at the style's defaults, so those flags affect the column's heading but not the values
// below it.
DesignedTextStyle DesignedReceiptWidget::_detailStyle(const TemplateLine& line) const {
    return DesignedTextStyle{.family = designedFontFamily(_p.bill.fontFamily),
                             .pixelSize = _m().font(line.fontSize),
                             .align = designedAlignment(line.horizontalAlignment)};
}

ReceiptBlockPtr DesignedReceiptWidget::paragraph(const QString& text, const TemplateLine& line) const {
    return std::make_shared<DesignedParagraph>(text, _style(line));
}

DateTime DesignedReceiptWidget::invoiceDate() const {
    // The document's own date wins, then its update time, then the time fixed at construction.
    // checkInText measures the stay up to this same moment, so the printed date and duration
    // agree.
    if (_p.document.invoiceDate) return *_p.document.invoiceDate;
    if (_p.document.updDttm) return *_p.document.updDttm;
    return _now;
}

QString DesignedReceiptWidget::invoiceCode() const {
    const QString code = designedTrimmed(_p.document.code);
    // A code that is missing or blank is replaced by the document id, and the barcode is derived
    // from the same result.
    return code.isEmpty() ? _p.document.id.trimmed() : code;
}

QString DesignedReceiptWidget::checkInText() const {
    if (!_p.document.checkinDate) return {};
    const DateTime checkIn = *_p.document.checkinDate;
    // Local time is used only for the clock text. The hour is not padded but the minute is, so
    // five past nine reads "9:05".
    const DateTime::Fields at = checkIn.toLocal().fields();
    QString text = QString::number(at.hour) + u':' + QStringLiteral("%1").arg(at.minute, 2, 10, QLatin1Char('0'));
    // The difference is taken between the two instants and cut to whole minutes. Under a minute,
    // or with an invoice date before the check-in, only the clock time is returned.
    const std::int64_t minutes = invoiceDate().microsecondsSince(checkIn) / 60'000'000;
    if (minutes < 1) return text;
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    QString duration;
    if (hours == 0) {
        duration = QString::number(rest) + u'\'';
    } else if (rest == 0) {
        duration = QString::number(hours) + u'h';
    } else {
        // A stay of 135 minutes gives 2 hours and 15 left, printed as 2h15'. Exactly 120 minutes
        // print as 2h and 45 minutes as 45'. Hours are not turned into days, so a long stay may
        // read 30h.
        duration = QString::number(hours) + u'h' + QString::number(rest) + u'\'';
    }
    // K58 paper gets the duration without the translated label, which keeps the text shorter.
    if (_m().k58) return text + QStringLiteral(" (") + duration + u')';
    const AppLocalizations& l = _p.l ? *_p.l : appL10n();
    const QString label = l.pick(QStringLiteral("Thời gian:"), QStringLiteral("Time:"), QStringLiteral("Temps:"));
    return text + QStringLiteral(" (") + label + u' ' + duration + u')';
}

// Matches the name against a fixed list and formats the matching field. A name that is not listed
// gives an empty string, so its label still prints with an empty value beside it.
QString DesignedReceiptWidget::_value(const QString& name) const {
    const SaleDocument& d = _p.document;
    if (name == u"LocationAddress") return designedTrimmed(_p.storeAddress);
    if (name == u"LocationPhone") return designedTrimmed(_p.storePhone);
    if (name == u"LocationHotline") return designedTrimmed(_p.hotline);
    if (name == u"CustomerCode") return designedTrimmed(d.customerCode);
    if (name == u"CustomerName") return designedTrimmed(d.customerName);
    if (name == u"CustomerCategory") return _p.customerCategoryName.trimmed();
    if (name == u"CustomerAddress") return designedTrimmed(d.customerAddress);
    if (name == u"CustomerPhone") return designedTrimmed(d.customerPhone);
    if (name == u"InvoiceDate") return ThermalReceiptWidget::fmtDate(invoiceDate());
    if (name == u"InvoiceUser") {
        // The first non-blank of three sources is printed: the employee name passed in, the seller
        // on the document, then the user who last updated it.
        if (const QString employee = designedTrimmed(_p.employeeName); !employee.isEmpty()) return employee;
        if (const QString seller = designedTrimmed(d.invoiceFullName); !seller.isEmpty()) return seller;
        return designedTrimmed(d.updUser);
    }
    if (name == u"InvoiceCode") return invoiceCode();
    if (name == u"TableName") {
        const QString area = designedTrimmed(d.areaName);
        const QString table = designedTrimmed(d.tableName);
        return area.isEmpty() ? table : area + QStringLiteral(" - ") + table;
    }
    if (name == u"CheckInDate") return checkInText();
    if (name == u"TotalQuantity") return fmtMoney(d.quantity);
    if (name == u"ProductAmount") return fmtMoney(d.productAmount);
    if (name == u"ReductionAmount") return fmtMoney(d.productReductionAmount);
    if (name == u"InvoiceReduction") {
        // Without the percent setting the reduction is always printed as money. With it, a
        // positive fixed amount still prints as money, and only otherwise is the percentage shown.
        if (!_p.discountAsPercent) return fmtMoney(InvoiceAdjustments::effectiveInvoiceReduction(d));
        if (d.reductionAmount > Decimal(0)) return fmtMoney(d.reductionAmount);
        return fmtMoney(d.reductionPercent) + u'%';
    }
    if (name == u"SurchargeAmount") return fmtMoney(InvoiceAdjustments::effectiveInvoiceSurcharge(d));
    if (name == u"TaxAmount") return fmtMoney(d.taxAmount);
    if (name == u"Amount" || name == u"ConvertedAmount") return fmtMoney(d.amount);
    if (name == u"PayAmount") {
        // Invoices show what paidForReceipt() returns, while the other template types show the
        // total payment.
        return fmtMoney(_p.templateType == TemplateType::invoice ? d.paidForReceipt() : d.totalPayment());
    }
    if (name == u"ChangeAmount") {
        // On an order this line carries the loan amount; the other template types print the
        // change.
        return fmtMoney(_p.templateType == TemplateType::order ? d.loanAmount : d.changeAmount);
    }
    if (name == u"Note") return d.invoiceNote.trimmed();
    return {};
}

QString DesignedReceiptWidget::_shown(const TemplateLine& line) const {
    if (!_p.preview) return _value(line.name);
    // Supplied preview values take precedence, even when the stored string is empty. Names without
    // an entry fall back to a placeholder made from the label.
    if (_p.previewValues) {
        const auto found = _p.previewValues->constFind(line.name);
        if (found != _p.previewValues->constEnd()) return *found;
    }
    QString label = line.text.trimmed();
    // One closing colon is removed and the rest trimmed again, so both "Phone:" and "Phone :"
    // become "<Phone>".
    if (label.endsWith(u':')) label.chop(1);
    return u'<' + label.trimmed() + u'>';
}

QString DesignedReceiptWidget::_lineReduction(const SaleLine& line) const {
    const Decimal percent = line.reductionPercent;
    // Turns the percentage into money per unit when percentages are not wanted: a unit price of
    // 50000 with 10 percent gives 5000. It is not multiplied by the quantity.
    if (!_p.discountAsPercent && percent > Decimal(0)) {
        return fmtMoney(InvoiceAdjustments::printedUnitPrice(line) * percent / Decimal(100));
    }
    if (percent > Decimal(0)) return fmtMoney(percent) + u'%';
    // A percentage of zero means the reduction, if there is one, is held as a price. A negative
    // percentage gets past all three tests and prints "0".
    if (percent == Decimal(0)) return fmtMoney(line.reductionPrice);
    return QStringLiteral("0");
}

QString DesignedReceiptWidget::_detailValue(const SaleLine& line, const QString& name) const {
    if (name == u"ProductName") return line.productName;
    if (name == u"Quantity") return fmtMoney(line.quantity);
    if (name == u"Price") return fmtMoney(InvoiceAdjustments::printedUnitPrice(line));
    if (name == u"DetailAmount") return fmtMoney(line.amount);
    if (name == u"ReductionDisplay") return _lineReduction(line);
    return {};
}

std::optional<QString> DesignedReceiptWidget::barcodeData() const {
    const QString code = invoiceCode();
    // The first three characters are left out of the bars, so "HD0123" is encoded as "123". A code
    // of three characters or fewer would leave nothing to encode, so it yields sample digits in
    // preview and no barcode in print.
    if (code.size() >= 4) return code.mid(3);
    if (_p.preview) return QStringLiteral("0123456789");
    return std::nullopt;
}

TemplateLine DesignedReceiptWidget::detailLine(const QString& name) const {
    // The first line with the name wins. A copy is returned, so the result stays valid after the
    // section list is gone.
    for (const TemplateLine& line : _p.bill.section(TemplateSection::detail)) {
        if (line.name == name) return line;
    }
    // A missing column prints as a plain, visible, left-aligned line.
    TemplateLine plain;
    plain.name = name;
    return plain;
}

DesignedReceiptWidget::DetailColumns DesignedReceiptWidget::detailColumns() const {
    return DetailColumns{.quantity = detailLine(QStringLiteral("Quantity")).visible,
                         .price = detailLine(QStringLiteral("Price")).visible,
                         .reduction = detailLine(QStringLiteral("ReductionDisplay")).visible,
                         .amount = detailLine(QStringLiteral("DetailAmount")).visible};
}

// Each set of starting weights adds up to 6.4 on wide paper and 4.9 on narrow paper. Keep those
// sums when changing a number, so that the columns share the same total whichever of them are
// hidden.
std::array<double, 5> DesignedReceiptWidget::calcHeaders(DetailColumns c, bool wide, int numberLine) {
    double name = 0, price = 0, reduction = 0, amount = 0;
    double quantity = 0.9;
    if (wide) {
        if (numberLine == 1) {
            name = 2.0, price = 1.25, reduction = 1.0, amount = 1.25;
        } else {
            name = 1.25, price = 1.5, reduction = 1.25, amount = 1.5;
        }
    } else if (numberLine == 1) {
        if (c.reduction) {
            name = 0.7, price = 1.0, reduction = 1.3, amount = 1.0;
        } else {
            name = 0.7, price = 1.6, reduction = 0, amount = 1.7;
        }
    } else if (!c.reduction && !c.amount) {
        name = 2.4, price = 1.6, reduction = 0, amount = 0;
    } else if (!c.reduction) {
        name = 0.7, price = 1.6, reduction = 0, amount = 1.7;
    } else if (!c.amount) {
        name = 1.1, price = 1.6, reduction = 1.3, amount = 0;
    } else {
        name = 0.7, price = 1.6, reduction = 0.7, amount = 1.0;
    }
    // A hidden column hands its weight to the product name and becomes 0, the mark by which
    // callers drop it. On wide paper with one line per item, hiding the reduction raises the name
    // from 2.0 to 3.0 and the total stays 6.4.
    const auto fold = [&name](bool visible, double& weight) {
        if (visible) return;
        name += weight;
        weight = 0;
    };
    fold(c.quantity, quantity);
    fold(c.price, price);
    fold(c.reduction, reduction);
    fold(c.amount, amount);
    return {name, quantity, price, reduction, amount};
}

ReceiptBlockPtr DesignedReceiptWidget::_barcodeSection() const {
    QList<TemplateLine> visible;
    for (const TemplateLine& line : _p.bill.section(TemplateSection::barcode)) {
        if (line.visible) visible.append(line);
    }
    if (visible.isEmpty()) return nullptr;
    const std::optional<QString> data = barcodeData();
    if (!data) return nullptr;
    const QSizeF size = _m().barcodeSize();
    const QSize box(static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
    std::vector<ReceiptBlockPtr> bars;
    // Each visible barcode line adds one barcode, and all of them carry the same data. The line's
    // own text is not used.
    for (qsizetype i = 0; i < visible.size(); ++i) bars.push_back(std::make_shared<ReceiptBarcode>(*data, box));
    return designedColumnOf(std::move(bars));
}

ReceiptBlockPtr DesignedReceiptWidget::_logo(const TemplateLine& logoLine) const {
    std::optional<QImage> image = _p.logoImage;
    // A null image counts as absent, so the bytes are decoded in that case too. If decoding fails,
    // image is left as it was.
    if ((!image || image->isNull()) && _p.logoBytes && !_p.logoBytes->isEmpty()) {
        QImage decoded;
        if (decoded.loadFromData(*_p.logoBytes)) image = decoded;
    }
    // Drops a null image that was passed in and not replaced by decoded bytes, so that the test
    // for the preview label sees it as missing.
    if (image && image->isNull()) image.reset();
    std::optional<QString> label;
    if (!image && _p.preview) label = logoLine.text;
    return std::make_shared<DesignedLogo>(std::move(image), std::move(label), _m().logoSize());
}

ReceiptBlockPtr DesignedReceiptWidget::_locationSection() const {
    const QList<TemplateLine> lines = _p.bill.section(TemplateSection::locationInfo);
    const bool anyVisible = std::any_of(lines.begin(), lines.end(), [](const TemplateLine& l) { return l.visible; });
    if (!anyVisible) return nullptr;
    const bool k58 = _m().k58;
    const bool logoShown = !lines.isEmpty() && lines[0].visible;
    const std::optional<TemplateLine> nameLine =
        lines.size() > 1 && lines[1].visible ? std::optional<TemplateLine>(lines[1]) : std::nullopt;

    std::vector<std::pair<ReceiptBlockPtr, ReceiptBlockPtr>> infoRows;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const TemplateLine& line = lines[i];
        if (!line.visible) continue;
        // The label keeps the template's alignment, while the value is forced to the left so that
        // it starts right beside its label.
        infoRows.emplace_back(paragraph(_flat(line.text), line),
                              std::make_shared<DesignedParagraph>(_shown(line), _style(line).aligned(Qt::AlignLeft)));
    }
    const ReceiptBlockPtr storeName = nameLine ? paragraph(_flat(nameLine->text), *nameLine) : nullptr;

    if (!k58 && logoShown) {
        std::vector<DesignedTableRow> rows;
        for (auto& [label, value] : infoRows) rows.push_back({{1, label}, {1, value}});
        std::vector<ReceiptBlockPtr> right;
        if (storeName) right.push_back(storeName);
        // Label a quarter and value half of the receipt: 1 : 2 of the right three quarters.
        if (!rows.empty()) right.push_back(designedTableOf({1.0, 2.0}, std::move(rows), 0));
        // The logo takes one quarter, and everything else stacks in a nested column beside it. A
        // single flat table would tie the text rows to the height of the logo's row.
        return designedTableOf({1.0, 3.0},
                               {DesignedTableRow{{1, _logo(lines[0])}, {1, designedColumnOf(std::move(right))}}}, 0);
    }

    // Reached on K58 paper, or on wider paper without a logo. K58 splits label and value 3 to 5;
    // the wider paper uses three columns, with the label on a quarter and the value across the
    // other two.
    const std::vector<double> weights = k58 ? std::vector<double>{3.0, 5.0} : std::vector<double>{1.0, 1.0, 2.0};
    const int columns = static_cast<int>(weights.size());
    std::vector<DesignedTableRow> rows;
    if (logoShown || storeName) {
        DesignedTableRow first;
        if (logoShown) first.push_back({1, _logo(lines[0])});
        // Beside a logo the store name takes the second column; alone it spans the full width.
        // With neither shown the row is left out, so the table starts with the label rows.
        if (storeName) first.push_back({logoShown ? 1 : columns, storeName});
        rows.push_back(std::move(first));
    }
    for (auto& [label, value] : infoRows) rows.push_back({{1, label}, {k58 ? 1 : 2, value}});
    return designedTableOf(weights, std::move(rows), 0);
}

ReceiptBlockPtr DesignedReceiptWidget::_headerSection() const {
    std::vector<DesignedTableRow> rows;
    for (const TemplateLine& line : _p.bill.section(TemplateSection::header)) {
        if (!line.visible) continue;
        // The title has no value of its own, so its text spans both columns. The other lines put
        // their label and value side by side.
        if (line.name == u"Title") {
            rows.push_back({{2, paragraph(_flat(line.text), line)}});
            continue;
        }
        rows.push_back({{1, paragraph(_flat(line.text), line)},
                        {1, std::make_shared<DesignedParagraph>(_shown(line), _style(line).aligned(Qt::AlignLeft))}});
    }
    if (rows.empty()) return nullptr;
    return designedTableOf(_m().k58 ? std::vector<double>{3.0, 5.0} : std::vector<double>{1.0, 3.0}, std::move(rows),
                           0);
}

DesignedReceiptWidget::ItemTablePlan DesignedReceiptWidget::itemPlan(DetailColumns c, bool k58, int numberLine,
                                                                    const QStringList& visibleNames) {
    const QString kName = QStringLiteral("ProductName"), kQty = QStringLiteral("Quantity"),
                  kPrice = QStringLiteral("Price"), kRed = QStringLiteral("ReductionDisplay"),
                  kAmount = QStringLiteral("DetailAmount");
    ItemTablePlan plan;
    for (double weight : calcHeaders(c, !k58, numberLine)) {
        // Zero weights are dropped, so a span in the plans below counts visible columns only. The
        // K58 plan with several rows replaces these weights by its own six.
        if (weight > 0) plan.weights.push_back(weight);
    }
    const int n = c.visibleCount();
    if (numberLine == 1) {
        std::vector<ItemCellPlan> row;
        // Cells take the weights by position, and those run name, quantity, price, reduction,
        // amount. The template has to list its detail lines in that order for each cell to get its
        // own width.
        for (const QString& name : visibleNames) row.push_back({name, 1});
        plan.rows.push_back(std::move(row));
    } else if (!k58) {
        if (n == 4) {
            // With all four columns visible the five weights are 1.25, 0.9, 1.5, 1.25 and 1.5. The
            // name covers the first three, 3.65 of 6.4, and the reduction the fourth; the last
            // column stays empty in this row.
            plan.rows.push_back({{kName, 3}, {kRed, 1}});
            plan.rows.push_back({{kQty, 2}, {kPrice, 1}, {kAmount, 2}});
        } else {
            plan.rows.push_back({{kName, 2}, {kRed, 1}});
            plan.rows.push_back({{kPrice, 2}, {kAmount, 2}});
        }
    } else {
        if (c.reduction && !c.amount) {
            // K58 items use a fixed grid of six columns, and the weights in each case add up to
            // 4.6. Zero weights are kept here, unlike above, so that the spans below can count on
            // six columns.
            plan.weights = {1.1, 0.6, 1.0, 0.6, 1.3, 0.0};
        } else if (c.reduction) {
            plan.weights = {0.7, 0.6, 1.0, 0.6, 0.7, 1.0};
        } else if (!c.amount) {
            plan.weights = {2.4, 0.6, 1.0, 0.6, 0.0, 0.0};
        } else {
            plan.weights = {0.7, 0.6, 1.0, 0.6, 0.0, 1.7};
        }
        // Without a reduction the name fills all six columns. With one it takes 4, or 3 when the
        // amount is shown too; the amount's column then stays blank in this row.
        std::vector<ItemCellPlan> first{{kName, !c.reduction ? 6 : (c.amount ? 3 : 4)}};
        if (c.reduction) first.push_back({kRed, 2});
        plan.rows.push_back(std::move(first));
        if (n == 4 || (n == 3 && !c.reduction)) {
            plan.rows.push_back({{kQty, 2}, {kPrice, 2}, {kAmount, 2}});
        } else if ((n == 3 && c.reduction) || (n == 2 && !c.reduction)) {
            if (!c.quantity) {
                plan.rows.push_back({{kPrice, 4}, {kAmount, 2}});
            } else if (c.price) {
                plan.rows.push_back({{kQty, 2}, {kPrice, 2}});
            } else {
                plan.rows.push_back({{kQty, 4}, {kAmount, 2}});
            }
        } else if (c.quantity && !c.price && !c.amount) {
            plan.rows.push_back({{kQty, 4}});
        } else if (c.price && !c.quantity && !c.amount) {
            plan.rows.push_back({{kPrice, 4}});
        } else {
            plan.rows.push_back({{kAmount, 6}});
        }
    }
    return plan;
}

ReceiptBlockPtr DesignedReceiptWidget::_detailSection() const {
    const QList<TemplateLine> lines = _p.bill.section(TemplateSection::detail);
    QList<TemplateLine> visible;
    for (const TemplateLine& line : lines) {
        if (line.visible) visible.append(line);
    }
    if (visible.isEmpty()) return nullptr;
    const DesignedReceiptMetrics m = _m();
    const DetailColumns c = detailColumns();
    const int numberLine = _p.bill.numberLine;
    const std::array<double, 5> all = calcHeaders(c, !m.k58, numberLine);
    std::vector<double> header;
    for (double weight : all) {
        // The heading has one cell of span 1 per visible line, so hidden columns must leave no
        // weight behind or the later headings would shift.
        if (weight > 0) header.push_back(weight);
    }
    const double pad = m.cellPadding();
    std::vector<ReceiptBlockPtr> blocks;

    DesignedTableRow headerRow;
    for (const TemplateLine& line : visible) headerRow.push_back({1, paragraph(_flat(line.text), line)});
    blocks.push_back(designedTableOf(header, {std::move(headerRow)}, pad));

    if (!_p.preview) {
        // Style and text are both looked up by column name, so a cell keeps its column's size and
        // alignment wherever the plan places it.
        const auto cell = [this](const SaleLine& item, const QString& name, int span) {
            return DesignedCell{span, std::make_shared<DesignedParagraph>(_detailValue(item, name),
                                                                          _detailStyle(detailLine(name)))};
        };
        QStringList visibleNames;
        for (const TemplateLine& line : visible) visibleNames.append(line.name);
        // The plan depends on the template and the paper but not on the item, so it is made once
        // and reused for each sale line.
        const ItemTablePlan plan = itemPlan(c, m.k58, numberLine, visibleNames);
        for (const SaleLine& item : _p.document.details) {
            std::vector<DesignedTableRow> rows;
            for (const auto& planned : plan.rows) {
                DesignedTableRow row;
                for (const ItemCellPlan& p : planned) row.push_back(cell(item, p.name, p.span));
                rows.push_back(std::move(row));
            }
            // Each sale line becomes a table of its own, and its rows share the plan's weights. In
            // preview this loop is skipped and only the headings remain.
            blocks.push_back(designedTableOf(plan.weights, std::move(rows), pad));
        }
    }
    return designedColumnOf(std::move(blocks));
}

ReceiptBlockPtr DesignedReceiptWidget::_summarySection() const {
    std::vector<DesignedTableRow> rows;
    for (const TemplateLine& line : _p.bill.section(TemplateSection::summary)) {
        if (!line.visible) continue;
        // Values are aligned right whatever the template says, so the amounts end at the same edge
        // and can be compared down the column.
        rows.push_back({{1, paragraph(_flat(line.text), line)},
                        {1, std::make_shared<DesignedParagraph>(_shown(line), _style(line).aligned(Qt::AlignRight))}});
    }
    if (rows.empty()) return nullptr;
    return designedTableOf(_m().k58 ? std::vector<double>{1.4, 1.0} : std::vector<double>{3.0, 2.0}, std::move(rows),
                           _m().cellPadding());
}

ReceiptBlockPtr DesignedReceiptWidget::build() const {
    auto column = std::make_shared<ReceiptColumn>();
    // Sections return null when none of their lines is visible, and the barcode also when there is
    // no data. The test keeps null blocks out of the column.
    const auto addIf = [&column](ReceiptBlockPtr block) {
        if (block) column->add(std::move(block));
    };
    for (const TemplateLine& line : _p.bill.section(TemplateSection::welcome)) {
        if (line.visible) column->add(paragraph(_flat(line.text), line));
    }
    addIf(_barcodeSection());
    addIf(_locationSection());
    addIf(_headerSection());
    addIf(_detailSection());
    addIf(_summarySection());
    for (const TemplateLine& line : _p.bill.section(TemplateSection::note)) {
        // A note prints its label and value as one flowing paragraph, so a long note can use the
        // full width instead of half a table.
        if (line.visible) column->add(paragraph(_flat(line.text) + u' ' + _shown(line), line));
    }
    for (const TemplateLine& line : _p.bill.section(TemplateSection::footer)) {
        // Footer text is passed on unflattened, so line breaks typed in the template are kept,
        // unlike in the welcome lines.
        if (line.visible) column->add(paragraph(line.text, line));
    }
    // Adds blank paper of about three text lines at the end. At width 576 that is 25 * 1.33 * 3 =
    // 99.75, rounded to 100 pixels.
    column->add(std::make_shared<ReceiptSpace>(static_cast<int>(std::lround(_m().font(12) * 1.33 * 3))));
    return column;
}

namespace {

/// The designed layout for the print paths, from a thermal receipt request.
ReceiptBlockPtr buildDesignedReceiptForPrint(const TemplateBill& bill, TemplateType type,
                                             const DesignedReceiptInputs& inputs) {
    // Without a request there is no document to lay out, so callers have to be ready for a null
    // block.
    if (!inputs.request) return nullptr;
    const ThermalReceiptRequest& r = *inputs.request;
    // Blank store texts become absent values. Other texts pass through untrimmed, since _value
    // trims them when they are printed.
    const auto present = [](const QString& text) {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    return std::make_shared<DesignedReceiptWidget>(DesignedReceiptParams{
        .bill = bill,
        .templateType = type,
        .document = r.document,
        .width = static_cast<double>(inputs.width),
        .storeAddress = present(r.storeAddress),
        .storePhone = present(r.storePhone),
        .hotline = present(r.hotline),
        .logoBytes = inputs.logoBytes,
        .logoImage = inputs.logoImage,
        .employeeName = r.employeeName,
        .l = r.l,
        .preview = false,
        .customerCategoryName = r.customerCategoryName,
        .discountAsPercent = r.settings.discountAsPercent,
    });
}

// Every print path asks the hook; the library installs the designed layout
// when it loads.
[[maybe_unused]] const bool designedReceiptFactoryInstalled = [] {
    // This runs during static initialisation, whose order between source files is not fixed. The
    // setter therefore must not depend on other globals having been constructed already.
    setDesignedReceiptFactory(&buildDesignedReceiptForPrint);
    return true;
}();

}  // namespace

}  // namespace vyk
