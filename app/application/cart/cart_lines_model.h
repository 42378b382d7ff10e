#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "domain/decimal.h"

namespace vyk {

class CurrentSale;
struct SaleLine;

/// What a cart row shows of its line: the fields the views draw, kept so a
/// change of the cart can be compared with what is on screen.
struct CartLineRow {
    QString id{};
    QString productCode{};
    QString productName{};
    QString unitName{};
    QString note{};
    QString fieldSummary{};
    Decimal quantity{};
    Decimal productPrice{};
    Decimal price{};
    Decimal reductionAmount{};
    Decimal amount{};
    /// Ordered and not sent to the kitchen yet (quantity − printed quantity).
    Decimal unsent{};

    bool operator==(const CartLineRow&) const = default;
};

/// The cart's lines as a list model: one row per line in cart order, one
/// role per cell. On every change of the cart it compares the lines with its
/// rows by line id: the same ids tell only the rows that differ; one line
/// added or removed inserts or removes that row alone; anything else resets.
/// Views keep their current row and scroll position through inserts and
/// removals, and a reset is rare (another document, a clear of many lines).
class CartLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LineIdRole = Qt::UserRole + 1,
        /// "code - name", or the name alone without a product code.
        CodeAndNameRole,
        ProductNameRole,
        /// The quantity as plain decimal text ("2", "1.5").
        QuantityRole,
        UnitRole,
        /// The list price, or the price after the reduction when the list price is 0.
        PriceRole,
        /// The line's amount.
        AmountRole,
        /// The line reduction; empty when there is none.
        DiscountRole,
        DiscountActiveRole,
        NoteRole,
        HasNoteRole,
        /// The custom-field summary under the name; empty when none.
        FieldSummaryRole,
        /// The quantity not sent to the kitchen as plain decimal text; empty when none.
        UnsentRole,
    };

    /// Summarises a line's custom fields for the row (none: no summary).
    using FieldSummary = std::function<QString(const SaleLine&)>;

    explicit CartLinesModel(CurrentSale& sale, QObject* parent = nullptr);
    /// Lines of another document (a table order): `lines` gives them at each
    /// `refresh()`; none when there is no document.
    using LineSource = std::function<const std::vector<SaleLine>*()>;
    explicit CartLinesModel(LineSource lines, QObject* parent = nullptr);

    void setFieldSummary(FieldSummary summary);
    /// Reads every line again (after the summary's rules changed).
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const CartLineRow& rowAt(int row) const { return _rows[static_cast<std::size_t>(row)]; }
    /// The row of a line id, or -1.
    int rowOfLine(const QString& lineId) const;

    /// Texts of a row as the views draw them.
    static QString quantityText(const Decimal& quantity);
    static QString priceText(const CartLineRow& row);

private:
    void follow();
    CartLineRow rowOf(const SaleLine& line) const;
    /// Brings `row` up to `line`; true when something changed.
    bool update(CartLineRow& row, const SaleLine& line) const;
    /// Updates every row from the line at its place (the ids already
    /// match), telling the views of each run of changed rows.
    void updateRows();
    void reset();

    const std::vector<SaleLine>& sourceLines() const;

    QPointer<CurrentSale> _sale;
    LineSource _source;
    FieldSummary _fieldSummary;
    std::vector<CartLineRow> _rows;
};

}  // namespace vyk
