/*
 * Turns a sale into a printed invoice, either as PDF bytes or as page images for a preview. Both
 * entry points derive the compact flag and margins from the page width and hand over to
 * fillInvoicePages, which has InvoiceLayout build one list of blocks and adds it once per copy.
 * InvoiceLayout combines three inputs: the sale, the print options and a receipt template whose
 * flags show or hide parts. The static helpers at the end clean up notes, addresses and dates
 * before they reach the layout.
 */
#include "hardware/printer/pdf_invoice.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>

#include "core/app_log.h"
#include "core/money_format.h"
#include "core/receipt_template_config.h"
#include "core/receipt_texts.h"
#include "domain/sale/invoice_adjustments.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_parts.h"
#include "hardware/printer/thermal_logo.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

const QColor kGridGrey(0x9E, 0x9E, 0x9E);
const QColor kHeaderFill(0xEE, 0xEE, 0xEE);
const QColor kNoteGrey(0x42, 0x42, 0x42);

PdfBlockPtr invoiceText(const QString& value, PdfTextStyle style = {}, Qt::Alignment align = Qt::AlignLeft) {
    return std::make_shared<PdfText>(value, style, align);
}

PdfBlockPtr space(double height) {
    return std::make_shared<PdfSpace>(height);
}

// A missing value becomes an empty string, so callers need only one emptiness test.
QString trimmed(const std::optional<QString>& value) {
    return value ? value->trimmed() : QString();
}

/// One build: the inputs, the language and the sizes of the page format.
class InvoiceLayout {
public:
    // The document and options are kept by reference and must outlive this object. Without a
    // template in the options, a default ReceiptTemplateConfig decides which parts are shown.
    InvoiceLayout(const SaleDocument& document, const PdfInvoiceOptions& options, bool compact)
        : _doc(document),
          _options(options),
          _layout(options.layout.value_or(ReceiptTemplateConfig{})),
          _l(appL10n()),
          _compact(compact) {}

    // The order of the list is the order on paper. Table and total rows are added one by one
    // instead of inside a column, because PdfDocument breaks pages only between blocks; a long
    // invoice can then continue on the next page. Header, meta and footer are single blocks and
    // stay whole.
    std::vector<PdfBlockPtr> content() const {
        std::vector<PdfBlockPtr> blocks{header(), space(8), meta(), space(6)};
        for (const PdfBlockPtr& row : itemsTable()) blocks.push_back(row);
        for (const PdfBlockPtr& row : totals()) blocks.push_back(row);
        // The gap is added only together with the note, so a sale without one leaves no hole.
        if (const std::optional<QString> note = PdfInvoice::invoiceNoteText(_doc, _l)) {
            blocks.push_back(space(6));
            blocks.push_back(invoiceText(*note, PdfTextStyle{}.withSize(10)));
        }
        if (_options.qrData && !_options.qrData->isEmpty()) {
            blocks.push_back(space(_compact ? 8 : 12));
            blocks.push_back(std::make_shared<PdfQr>(_options.qrData->toUtf8(), _compact ? 76 : 96));
        }
        blocks.push_back(space(_compact ? 8 : 14));
        blocks.push_back(footer());
        return blocks;
    }

private:
    QString pick(const QString& vi, const QString& en, const QString& fr) const { return _l.pick(vi, en, fr); }
    // Used for both the barcode and the printed invoice number, so the two show the same value.
    QString codeOrId() const { return _doc.code && !_doc.code->isEmpty() ? *_doc.code : _doc.id; }

    // Missing or empty bytes mean no logo. Bytes that cannot be decoded are logged and also give
    // no logo, so a bad picture does not stop the invoice from printing.
    std::optional<QImage> logoImage() const {
        if (!_options.logoBytes || _options.logoBytes->isEmpty()) return std::nullopt;
        std::optional<QImage> image = ThermalLogo::decode(*_options.logoBytes);
        if (!image || image->isNull()) {
            AppLog::warn(QStringLiteral("print"), QStringLiteral("pdf logo image failed"));
            return std::nullopt;
        }
        return image->convertToFormat(QImage::Format_ARGB32);
    }

    PdfBlockPtr header() const {
        auto column = std::make_shared<PdfColumn>();
        if (const std::optional<QImage> logo = logoImage()) {
            column->add(std::make_shared<PdfImage>(*logo, _compact ? 62 : 78, _compact ? 42 : 52));
            column->add(space(4));
        }
        const QString code = codeOrId();
        // Without a code or an id there is nothing to encode, so the barcode is left out.
        if (!code.isEmpty()) column->add(std::make_shared<PdfBarcode>(code, _compact ? 150 : 190, _compact ? 32 : 40));
        column->add(space(4));
        column->add(pdfCentred(_options.storeName.toUpper(), PdfTextStyle{}.withSize(_compact ? 14 : 17).withBold()));
        const PdfTextStyle small = PdfTextStyle{}.withSize(10);
        if (_layout.showAddress && _options.storeAddress && !_options.storeAddress->isEmpty())
            column->add(pdfCentred(*_options.storeAddress, small));
        // This flag governs the hotline as well as the phone. The hotline is tested separately, so
        // it can print when no store phone is set.
        if (_layout.showPhone) {
            if (_options.storePhone && !_options.storePhone->isEmpty()) {
                column->add(std::make_shared<PdfText>(
                    QList<PdfSpan>{
                        {pick(QStringLiteral("Điện thoại:"), QStringLiteral("Phone:"), QStringLiteral("Téléphone:")) +
                             u' ',
                         small},
                        {*_options.storePhone, small.withBold()}},
                    Qt::AlignHCenter));
            }
            // The store phone is passed along with the hotline, and no line is printed when the
            // helper returns nothing.
            if (const std::optional<QString> hotline = receiptHotlineLine(_options.hotline, _options.storePhone)) {
                column->add(std::make_shared<PdfText>(
                    QList<PdfSpan>{{QStringLiteral("Hotline: "), small}, {*hotline, small.withBold()}},
                    Qt::AlignHCenter));
            }
        }
        column->add(space(6));
        column->add(pdfCentred(title(), PdfTextStyle{}.withSize(_compact ? 15 : 18).withBold()));
        return column;
    }

    // The first match wins. A provisional bill has a fixed title that ignores both the options and
    // the template. A deposit slip prints the title from the options as given, even an empty one.
    // Other sales take the title chosen by ReceiptTexts, and the built-in receipt title only when
    // that is empty.
    QString title() const {
        if (_options.provisional)
            return pick(QStringLiteral("PHIẾU TẠM TÍNH"), QStringLiteral("PROVISIONAL BILL"),
                        QStringLiteral("ADDITION PROVISOIRE"));
        if (_options.depositSlip) return _options.title.value_or(QString());
        const QString chosen = ReceiptTexts::title(_layout, _options.title.value_or(QString()));
        if (!chosen.isEmpty()) return chosen;
        return pick(QStringLiteral("HÓA ĐƠN BÁN LẺ"), QStringLiteral("RECEIPT"), QStringLiteral("TICKET DE CAISSE"));
    }

    // Each tuple holds label, value and whether the value is bold; the label keeps the plain
    // style.
    PdfBlockPtr metaColumn(const std::vector<std::tuple<QString, QString, bool>>& rows, double labelWidth) const {
        auto column = std::make_shared<PdfColumn>();
        const PdfTextStyle style = PdfTextStyle{}.withSize(10);
        for (const auto& [label, value, bold] : rows)
            column->add(pdfLabelValue(label, invoiceText(value, style.withBold(bold)), labelWidth, 1, style));
        return column;
    }

    // The left column depends on the template flags, so its number of rows varies. The right
    // column has the same three customer rows each time, and a blank value leaves its label
    // standing.
    PdfBlockPtr meta() const {
        std::vector<std::tuple<QString, QString, bool>> left;
        if (_layout.showInvoiceNo)
            left.emplace_back(pick(QStringLiteral("Số hóa đơn:"), QStringLiteral("Invoice number:"),
                                   QStringLiteral("Numéro de facture:")),
                              codeOrId(), true);
        if (_layout.showDate) {
            // A sale without an update time shows the moment of printing, so printing it again
            // later gives another time.
            const DateTime when = _doc.updDttm.value_or(DateTime::fromQDateTime(QDateTime::currentDateTime()));
            left.emplace_back(pick(QStringLiteral("Ngày giờ bán:"), QStringLiteral("Sale date and time:"),
                                   QStringLiteral("Date et heure de vente:")),
                              PdfInvoice::_fmtDate(when), false);
        }
        if (_layout.showEmployee) {
            // The full name on the invoice is preferred, then the updating user. The row prints
            // even when both are blank.
            QString employee = trimmed(_doc.invoiceFullName);
            if (employee.isEmpty()) employee = trimmed(_doc.updUser);
            left.emplace_back(
                pick(QStringLiteral("Nhân viên:"), QStringLiteral("Employee:"), QStringLiteral("Employé:")), employee,
                false);
        }
        // The check-in time belongs to table service, so it follows showTable and not showDate.
        if (_layout.showTable && _doc.checkinDate)
            left.emplace_back(pick(QStringLiteral("Giờ vào:"), QStringLiteral("Check-in:"), QStringLiteral("Arrivée:")),
                              PdfInvoice::_fmtDate(*_doc.checkinDate), false);
        // Trimming removes the joining space when there is no area: an empty area and table "5"
        // give "5", while area "A" gives "A 5".
        if (_layout.showTable && _doc.tableName && !_doc.tableName->isEmpty())
            left.emplace_back(pick(QStringLiteral("Bàn:"), QStringLiteral("Table:"), QStringLiteral("Table:")),
                              (_doc.areaName.value_or(QString()) + u' ' + *_doc.tableName).trimmed(), false);

        // A phone in the options replaces the one on the sale even when it is empty, so an empty
        // string blanks the row. The address below follows the same rule through
        // customerAddressOf.
        const QString phone = _options.customerPhone ? _options.customerPhone->trimmed() : trimmed(_doc.customerPhone);
        const std::vector<std::tuple<QString, QString, bool>> right{
            {pick(QStringLiteral("Khách hàng:"), QStringLiteral("Customer:"), QStringLiteral("Client:")),
             _doc.customerName.value_or(QString()), true},
            {pick(QStringLiteral("Điện thoại:"), QStringLiteral("Phone:"), QStringLiteral("Téléphone:")), phone, false},
            {pick(QStringLiteral("Địa chỉ:"), QStringLiteral("Address:"), QStringLiteral("Adresse:")),
             PdfInvoice::customerAddressOf(_doc, _options.customerAddress), false},
        };
        return std::make_shared<PdfRow>(
            std::vector<PdfRow::Cell>{PdfRow::weighted(metaColumn(left, 70)), PdfRow::weighted(metaColumn(right, 65))},
            16);
    }

    // The column set varies: five fixed columns, a reduction column if the sale has line
    // reductions, the amount, and a note column on wide pages only. That is 6 columns on a compact
    // page without reductions and 8 on a wide page with them. Weights, header, cells and total row
    // each repeat the same conditions in the same order, so a change to one must be made in all
    // four.
    std::vector<PdfBlockPtr> itemsTable() const {
        const bool discounts = InvoiceAdjustments::hasLineReduction(_doc);
        auto grid = std::make_shared<PdfTableRow::Grid>();
        grid->lineColor = kGridGrey;
        // The product name gives up exactly what the reduction column takes: 3.0 becomes 2.0 + 1.0
        // on compact pages and 2.8 becomes 1.9 + 0.9 on wide ones. The weights add up to 7.6 and
        // 8.4 either way, so the other columns keep their share.
        if (_compact)
            grid->weights = {0.4, discounts ? 2.0 : 3.0, 1.0, 0.7, 1.2};
        else
            grid->weights = {0.4, discounts ? 1.9 : 2.8, 0.9, 0.6, 1.1};
        if (discounts) grid->weights.push_back(_compact ? 1.0 : 0.9);
        grid->weights.push_back(_compact ? 1.3 : 1.2);
        if (!_compact) grid->weights.push_back(1.4);

        const PdfTextStyle body = PdfTextStyle{}.withSize(10);
        const PdfTextStyle bold = body.withBold();
        const auto centred = [](const QString& value, PdfTextStyle style) {
            return invoiceText(value, style, Qt::AlignHCenter);
        };
        const auto right = [](const QString& value, PdfTextStyle style) { return invoiceText(value, style, Qt::AlignRight); };

        std::vector<PdfBlockPtr> header{
            centred(QStringLiteral("#"), bold),
            invoiceText(pick(QStringLiteral("Tên hàng"), QStringLiteral("Product name"), QStringLiteral("Nom du produit")),
                 bold),
            centred(pick(QStringLiteral("Đơn vị"), QStringLiteral("Unit"), QStringLiteral("Unité")), bold),
            centred(pick(QStringLiteral("SL"), QStringLiteral("Q"), QStringLiteral("Q")), bold),
            centred(pick(QStringLiteral("Đơn giá"), QStringLiteral("Price"), QStringLiteral("Prix")), bold),
        };
        if (discounts)
            header.push_back(centred(pick(QStringLiteral("KM"), QStringLiteral("Re"), QStringLiteral("Dis.")), bold));
        header.push_back(
            centred(pick(QStringLiteral("Thành tiền"), QStringLiteral("Amount"), QStringLiteral("Montant")), bold));
        if (!_compact)
            header.push_back(
                centred(pick(QStringLiteral("Ghi chú"), QStringLiteral("Note"), QStringLiteral("Note")), bold));

        // The header is an ordinary first row, so it is not repeated when the table runs on to
        // another page. All rows share the grid pointer, which keeps their columns aligned.
        std::vector<PdfBlockPtr> rows{std::make_shared<PdfTableRow>(grid, header, kHeaderFill)};
        int position = 0;
        for (const SaleLine& line : _doc.details) {
            ++position;
            PdfBlockPtr product = invoiceText(line.productName, body);
            const std::optional<QString> note = PdfInvoice::lineNoteOf(line);
            // A compact page has no note column, so the note goes below the product name, indented
            // by 6 points in smaller grey text. Without a note the cell stays a plain text block.
            if (_compact && note) {
                product = std::make_shared<PdfColumn>(std::vector<PdfBlockPtr>{
                    product, std::make_shared<PdfRow>(std::vector<PdfRow::Cell>{
                                 PdfRow::fixed(6, nullptr),
                                 PdfRow::weighted(invoiceText(*note, body.withSize(8.5).withColor(kNoteGrey)))})});
            }
            // The base unit is preferred here and the line's unit name is the fallback, the
            // reverse of the order on the delivery slip. Trimming serves only the test; the
            // printed name is not trimmed.
            QString unit =
                trimmed(line.baseUnitName).isEmpty() ? line.unitName.value_or(QString()) : *line.baseUnitName;
            std::vector<PdfBlockPtr> cells{centred(QString::number(position), body), product, centred(unit, body),
                                           right(fmtMoney(line.quantity), body),
                                           right(fmtMoney(InvoiceAdjustments::printedUnitPrice(line)), body)};
            if (discounts) {
                // A percentage above zero wins over a fixed reduction, so a line with both prints
                // only the percentage. A line without any reduction still fills the cell with its
                // reductionPrice, because the column exists for the whole table.
                const QString reduction = line.reductionPercent > Decimal(0) ? fmtMoney(line.reductionPercent) + u'%'
                                                                             : fmtMoney(line.reductionPrice);
                cells.push_back(right(reduction, body));
            }
            cells.push_back(right(fmtMoney(line.amount), body));
            // The stored "<null>" is a missing note, on A4 as on A5.
            if (!_compact) cells.push_back(invoiceText(note.value_or(QString()), body));
            rows.push_back(std::make_shared<PdfTableRow>(grid, std::move(cells)));
        }
        // Null cells keep the columns in step: the label sits under the unit and the sum under the
        // quantity. Both figures come from the sale itself and are not added up from the rows
        // above.
        std::vector<PdfBlockPtr> total{
            nullptr, nullptr,
            centred(pick(QStringLiteral("Tổng"), QStringLiteral("Total"), QStringLiteral("Total")), bold),
            right(fmtMoney(_doc.quantity), bold), nullptr};
        if (discounts) total.push_back(nullptr);
        total.push_back(right(fmtMoney(_doc.totalAmount), bold));
        if (!_compact) total.push_back(nullptr);
        rows.push_back(std::make_shared<PdfTableRow>(grid, std::move(total)));
        return rows;
    }

    // The box has no top edge because the row above already draws its bottom line there; with
    // both, stacked rows would show a double line.
    PdfBlockPtr totalsRow(const QString& label, const QString& value, bool bold = false) const {
        const PdfTextStyle style = bold ? PdfTextStyle{}.withSize(12).withBold() : PdfTextStyle{}.withSize(10);
        auto row =
            std::make_shared<PdfRow>(std::vector<PdfRow::Cell>{PdfRow::weighted(invoiceText(label, style)),
                                                               PdfRow::weighted(invoiceText(value, style, Qt::AlignRight))},
                                     4);
        return std::make_shared<PdfBox>(
            row, 4, 3, PdfBox::Sides{.left = true, .top = false, .right = true, .bottom = true}, 0.5, kGridGrey);
    }

    // Rows run from reductions through surcharge and tax to the grand total, then on to payment,
    // debt and points. Deposit slips and provisional bills return early, so a row added near the
    // end does not appear on them.
    std::vector<PdfBlockPtr> totals() const {
        std::vector<PdfBlockPtr> rows;
        const auto add = [&](const QString& vi, const QString& en, const QString& fr, const QString& value) {
            rows.push_back(totalsRow(pick(vi, en, fr), value));
        };
        if (_layout.showDiscount) {
            // Line reductions are summed from the details and shown apart from the invoice
            // discount. Each row is skipped when its own sum is zero, so a sale with only a line
            // reduction prints one row.
            Decimal lineReductions;
            for (const SaleLine& line : _doc.details) lineReductions += line.reductionAmount;
            if (!lineReductions.isZero())
                add(QStringLiteral("Giảm giá SP:"), QStringLiteral("Product reduction:"),
                    QStringLiteral("Remise produit:"), fmtMoney(lineReductions));
            const Decimal invoiceReduction = InvoiceAdjustments::effectiveInvoiceReduction(_doc);
            if (!invoiceReduction.isZero())
                add(QStringLiteral("Chiết khấu HĐ:"), QStringLiteral("Invoice discount:"),
                    QStringLiteral("Remise sur facture:"), fmtMoney(invoiceReduction));
        }
        // The surcharge lies outside the showDiscount test, so hiding discounts does not hide an
        // extra charge that is part of the bill.
        const Decimal surcharge = InvoiceAdjustments::effectiveInvoiceSurcharge(_doc);
        if (!surcharge.isZero())
            add(QStringLiteral("Phụ thu:"), QStringLiteral("Surcharge:"), QStringLiteral("Surtaxe:"),
                fmtMoney(surcharge));
        if (_layout.showTax && !_doc.taxAmount.isZero())
            add(QStringLiteral("Thuế VAT:"), QStringLiteral("VAT:"), QStringLiteral("TVA:"), fmtMoney(_doc.taxAmount));
        // The one row that has no condition; it prints for normal sales, deposits and provisional
        // bills alike.
        rows.push_back(totalsRow(
            pick(QStringLiteral("Tổng tiền (VND):"), QStringLiteral("Total (VND):"), QStringLiteral("Total (VND):")),
            fmtMoney(_doc.amount), true));

        const QString unpaidVi = QStringLiteral("Còn thiếu:");
        const QString unpaidEn = QStringLiteral("Unpaid amount:");
        const QString unpaidFr = QStringLiteral("Somme due:");
        // A deposit slip shows what was paid and a positive remainder, then stops. This test comes
        // before the provisional one, so the deposit rows print when both flags are set.
        if (_options.depositSlip) {
            add(QStringLiteral("Tiền đặt cọc:"), QStringLiteral("Deposit amount:"), QStringLiteral("Dépôt:"),
                fmtMoney(_doc.totalPayment()));
            if (_doc.loanAmount > Decimal(0)) add(unpaidVi, unpaidEn, unpaidFr, fmtMoney(_doc.loanAmount));
            return rows;
        }
        // A provisional bill is not paid yet, so it ends at the total.
        if (_options.provisional) return rows;
        // The flag hides only the paid and change rows. Points used, the unpaid amount and the
        // debt block below print regardless of it.
        if (_layout.showPayment) {
            add(QStringLiteral("Khách hàng trả:"), QStringLiteral("Paid:"), QStringLiteral("Payé:"),
                fmtMoney(_doc.paidForReceipt()));
            if (_doc.changeAmount > Decimal(0))
                add(QStringLiteral("Trả lại:"), QStringLiteral("Change:"), QStringLiteral("À rendre:"),
                    fmtMoney(_doc.changeAmount));
        }
        if (_doc.paymentByPoint > Decimal(0))
            add(QStringLiteral("TT bằng điểm:"), QStringLiteral("Payment by point:"),
                QStringLiteral("Paiement par point:"), fmtMoney(_doc.paymentByPoint));
        if (!_doc.loanAmount.isZero()) add(unpaidVi, unpaidEn, unpaidFr, fmtMoney(_doc.loanAmount));
        // When the block is present all three rows print, zeros included, so the customer can
        // follow the balance from before the sale to after it.
        if (_doc.customerDebtBlock) {
            const CustomerDebtBlock& debt = *_doc.customerDebtBlock;
            add(QStringLiteral("Dư nợ trước:"), QStringLiteral("Loan balance before:"),
                QStringLiteral("Solde du prêt avant:"), fmtMoney(debt.debtBefore));
            add(QStringLiteral("Nợ phát sinh:"), QStringLiteral("Issued loan amount:"),
                QStringLiteral("Montant du prêt émis:"), fmtMoney(debt.debtIssued));
            add(QStringLiteral("Dư nợ sau:"), QStringLiteral("Loan balance after:"),
                QStringLiteral("Solde du prêt après:"), fmtMoney(debt.debtAfter));
        }
        // Points need the print option and a customer id. After that each row has its own test:
        // earned points print only above zero, while the current balance prints whenever it is
        // known, even at zero.
        const bool loyalty =
            _options.printLoyalty && !_doc.customerId.trimmed().isEmpty() &&
            (_doc.loyaltyPoints > 0 || _doc.memberCurrentPoints.has_value() || _doc.paymentByPoint > Decimal(0));
        if (loyalty && _doc.loyaltyPoints > 0)
            add(QStringLiteral("Điểm được tích:"), QStringLiteral("Points earned:"), QStringLiteral("Points gagnés:"),
                fmtInt(_doc.loyaltyPoints));
        // The stored current points only decide whether the row appears; the figure printed is the
        // balance after this sale.
        if (loyalty && _doc.memberCurrentPoints)
            add(QStringLiteral("Điểm hiện tại:"), QStringLiteral("Current points:"), QStringLiteral("Points actuels:"),
                fmtInt(_doc.pointsBalanceAfterSale()));
        return rows;
    }

    // A text from the template or the store settings takes precedence, even on a provisional bill.
    // Only when it is empty does the built-in line apply, which says "not paid" on a provisional
    // bill and thanks the customer otherwise.
    PdfBlockPtr footer() const {
        QString value = ReceiptTexts::footer(_layout, _options.storeFooter.value_or(QString()), false);
        if (value.isEmpty()) {
            value = _options.provisional
                        ? pick(QStringLiteral("Phiếu tạm tính — chưa thanh toán"),
                               QStringLiteral("Provisional bill — not paid"),
                               QStringLiteral("Addition provisoire — non réglée"))
                        : pick(QStringLiteral("CẢM ƠN QUÝ KHÁCH!"), QStringLiteral("THANK YOU FOR COMING!"),
                               QStringLiteral("MERCI ET À BIENTÔT !"));
        }
        return pdfCentred(value, PdfTextStyle{}.withSize(11).withBold());
    }

    const SaleDocument& _doc;
    const PdfInvoiceOptions& _options;
    // Held by value, unlike its neighbours, because value_or returns a temporary that a reference
    // member could not keep alive.
    ReceiptTemplateConfig _layout;
    const AppLocalizations& _l;
    bool _compact;
};

}  // namespace

namespace {

/// Adds the invoice, each copy from a new page, to a PDF or to page images.
PdfDocument& fillInvoicePages(PdfDocument& pdf, const SaleDocument& document, const PdfInvoiceOptions& options,
                              bool compact) {
    // The layout runs once and the copies share its blocks, so they carry identical text,
    // including a sale time taken from the clock.
    const std::vector<PdfBlockPtr> content = InvoiceLayout(document, options, compact).content();
    const int copies = std::max(1, options.copies);
    for (int copy = 0; copy < copies; ++copy) {
        // Has no effect before the first copy, as the page is still empty; later copies each start
        // on a fresh page.
        pdf.newPage();
        pdf.add(content);
    }
    return pdf;
}

}  // namespace

QByteArray PdfInvoice::build(const SaleDocument& document, const QPageLayout& format,
                             const PdfInvoiceOptions& options) {
    const bool compact = isCompactPdfFormat(format);
    // Vertical margin first, then the sides. buildPages must use the same numbers, or its pages
    // would break at other rows than the PDF.
    PdfDocument pdf(format, compact ? 18 : 28, compact ? 20 : 34);
    return fillInvoicePages(pdf, document, options, compact).finish();
}

QList<QImage> PdfInvoice::buildPages(const SaleDocument& document, const QPageLayout& format,
                                     const PdfInvoiceOptions& options, double pixelsPerPoint) {
    const bool compact = isCompactPdfFormat(format);
    // The fourth argument selects the image mode and changes only the resolution. Blocks are still
    // measured in points.
    PdfDocument pages(format, compact ? 18 : 28, compact ? 20 : 34, pixelsPerPoint);
    return fillInvoicePages(pages, document, options, compact).finishPages();
}

// Returns nothing for a blank note, so that the caller does not print a lone label.
std::optional<QString> PdfInvoice::invoiceNoteText(const SaleDocument& document, const AppLocalizations& l) {
    const QString note = document.invoiceNote.trimmed();
    if (note.isEmpty()) return std::nullopt;
    return l.pick(QStringLiteral("Ghi chú: "), QStringLiteral("Note: "), QStringLiteral("Note: ")) + note;
}

// Some stored descriptions hold the literal text "<null>", which counts as no note. The match is
// exact after trimming, so " <null> " is dropped while "<NULL>" would print.
std::optional<QString> PdfInvoice::lineNoteOf(const SaleLine& line) {
    const QString note = line.description.value_or(QString()).trimmed();
    if (note.isEmpty() || note == QLatin1String("<null>")) return std::nullopt;
    return note;
}

// An override that is present but empty still wins and gives an empty address; only a missing one
// falls back to the address on the sale.
QString PdfInvoice::customerAddressOf(const SaleDocument& document, const std::optional<QString>& addressOverride) {
    if (addressOverride) return addressOverride->trimmed();
    return document.customerAddress.value_or(QString()).trimmed();
}

const PdfTheme& PdfInvoice::_loadTheme() {
    return PdfTheme::load();
}

// Converts to local time before formatting, so the printed hour follows the time zone of the
// machine that builds the invoice.
QString PdfInvoice::_fmtDate(const DateTime& value) {
    return pdfDateText(value.toQDateTime().toLocalTime(), true);
}

}  // namespace vyk
