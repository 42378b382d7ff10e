/*
 * Lays out one kitchen ticket as a tree of receipt blocks and paints it black on white. The
 * constructor does all the composing: heading, table, order, time and guests first, then the
 * dishes to prepare, then a struck-through section for the cancelled ones. The finished column is
 * kept in `_layout`, and both measuring and painting forward to it, so the height asked for and
 * the picture drawn come from the same tree. The sign of each change's delta decides its section.
 */
#include "hardware/printer/kitchen_ticket_widget.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <cmath>

#include "core/money_format.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/receipt_row.h"
#include "hardware/printer/receipt_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// A block with a 2-pixel line through the middle of each of its text lines.
class StruckThrough final : public ReceiptBlock {
public:
    StruckThrough(ReceiptBlockPtr child, int lineBox) : _child(std::move(child)), _lineBox(lineBox) {}
    // The lines are drawn over the child, so they add no height.
    int heightFor(int width) const override { return _child->heightFor(width); }
    void paint(QPainter& painter, const QRect& rect) const override {
        _child->paint(painter, rect);
        painter.save();
        painter.setPen(Qt::NoPen);
        // Steps one text line at a time, so a wrapped dish name is struck on each of its lines.
        // QRect::bottom() is top + height - 1, hence the + 1: with a line box of 39 and a height
        // of 78, lines start 18 and 57 pixels down. `_lineBox` must be above zero, or the loop
        // would not advance.
        for (int top = rect.top(); top + _lineBox <= rect.bottom() + 1; top += _lineBox)
            painter.fillRect(QRect(rect.left(), top + _lineBox / 2 - 1, rect.width(), 2), Qt::black);
        painter.restore();
    }

private:
    ReceiptBlockPtr _child;
    int _lineBox;
};

ReceiptBlockPtr ticketText(const QString& value, ReceiptTextStyle style) {
    return std::make_shared<ReceiptText>(value, style);
}

ReceiptBlockPtr separator() {
    return std::make_shared<ReceiptDivider>(3, 3, false);
}

}  // namespace

QString KitchenTicketWidget::quantityText(const Decimal& quantity) {
    QString value = fmtQty(quantity);
    // "2,0" becomes "2" while "1,5" stays; both separators are tried because the text may use
    // either.
    if (value.endsWith(QLatin1String(",0")) || value.endsWith(QLatin1String(".0"))) value.chop(2);
    return value;
}

KitchenTicketWidget::KitchenTicketWidget(const SaleDocument& document, const std::vector<KitchenChange>& changes,
                                         const QString& timeText, int baseFontSize, int largeFontSize,
                                         const AppLocalizations& l) {
    const ReceiptTextStyle body{.pixelSize = baseFontSize, .bold = false, .lineHeight = 1.3, .align = Qt::AlignLeft};
    const ReceiptTextStyle bold = body.withBold();
    const ReceiptTextStyle large = body.withSize(largeFontSize).withBold();
    const auto pick = [&l](const char* vi, const char* en, const char* fr) {
        return l.pick(QString::fromUtf8(vi), QString::fromUtf8(en), QString::fromUtf8(fr));
    };

    auto column = std::make_shared<ReceiptColumn>(std::vector<ReceiptBlockPtr>{},
                                                  ReceiptMargins{.left = 8, .top = 6, .right = 8, .bottom = 6});
    column->add(ticketText(pick("PHIẾU BẾP", "KITCHEN TICKET", "TICKET CUISINE"), large.withAlign(Qt::AlignHCenter)));
    column->add(separator());
    const QString table = document.tableName.value_or(QString());
    // The area is printed only together with a table name; an order without a table gets no such
    // line.
    if (!table.isEmpty())
        column->add(
            ticketText(pick("Bàn: ", "Table: ", "Table: ") + document.areaName.value_or(QString()) + u' ' + table, large));
    // An order with no code, or an empty one, is identified by its id instead.
    const QString code = document.code && !document.code->isEmpty() ? *document.code : document.id;
    column->add(ticketText(pick("Đơn: ", "Order: ", "Commande: ") + code, body));
    const ReceiptBlockPtr time = ticketText(pick("Giờ: ", "Time: ", "Heure: ") + timeText, body);
    if (document.numOfGuest >= 2) {
        const QString guests = QString::number(document.numOfGuest) + pick(" khách", " guests", " convives");
        // The guest cell is as wide as its measured text, rounded up with 2 pixels to spare so it
        // does not wrap; the time takes the rest of the row.
        const int guestsWidth = static_cast<int>(std::ceil(QFontMetricsF(bold.font()).horizontalAdvance(guests))) + 2;
        column->add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
            ReceiptRow::weighted(time, 1),
            ReceiptRow::fixed(guestsWidth, ticketText(guests, bold.withAlign(Qt::AlignRight)))}));
    } else {
        column->add(time);
    }
    column->add(separator());

    const auto changeRow = [&](const KitchenChange& change, bool cancelled) -> ReceiptBlockPtr {
        // A cancelled change has a negative delta, so it is negated to print as a plain count: -2
        // gives "x2".
        const Decimal quantity = cancelled ? -change.delta : change.delta;
        QString right = u'x' + quantityText(quantity);
        const QString unit = change.line.unitName.value_or(QString()).trimmed();
        if (!unit.isEmpty()) right += QStringLiteral(" [") + unit + u']';
        const int rightWidth = static_cast<int>(std::ceil(QFontMetricsF(large.font()).horizontalAdvance(right))) + 8;
        ReceiptBlockPtr row = std::make_shared<ReceiptRow>(
            std::vector<ReceiptRow::Cell>{ReceiptRow::weighted(ticketText(change.line.productName, large), 1),
                                          ReceiptRow::fixed(rightWidth, ticketText(right, large.withAlign(Qt::AlignRight)))});
        // The factor repeats the 1.3 line height set in `body`; if the two differ, the strokes
        // drift off the text lines. A large size of 30 gives a line box of 39. The wrapping
        // happens before the note is added, so the note stays readable.
        if (cancelled) row = std::make_shared<StruckThrough>(row, static_cast<int>(std::lround(largeFontSize * 1.3)));
        const QString note = change.line.description.value_or(QString()).trimmed();
        // Some notes hold the literal text "<null>", which counts as no note.
        if (note.isEmpty() || note == QLatin1String("<null>")) return row;
        return std::make_shared<ReceiptColumn>(
            std::vector<ReceiptBlockPtr>{row, ticketText(QStringLiteral("  + ") + note, bold)});
    };
    bool anyCancelled = false;
    // Prepared dishes are added at once, cancelled ones only noted, so the cancel heading comes
    // after all the dishes to prepare and is left out when nothing was cancelled. A delta of zero
    // prints nothing.
    for (const KitchenChange& change : changes) {
        if (change.delta > Decimal(0)) column->add(changeRow(change, false));
        if (change.delta < Decimal(0)) anyCancelled = true;
    }
    if (anyCancelled) {
        column->add(std::make_shared<ReceiptSpace>(6));
        column->add(ticketText(pick("HỦY MÓN", "CANCEL", "ANNULER"), large.withAlign(Qt::AlignHCenter)));
        column->add(separator());
        for (const KitchenChange& change : changes) {
            if (change.delta < Decimal(0)) column->add(changeRow(change, true));
        }
    }
    _layout = column;
}

void KitchenTicketWidget::paint(QPainter& painter, const QRect& rect) const {
    painter.fillRect(rect, Qt::white);
    _layout->paint(painter, rect);
}

}  // namespace vyk
