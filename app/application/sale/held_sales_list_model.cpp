/*
 * Keeps a copy of the held sales and presents it as a Qt list model. Each new list is compared
 * with the stored one by id, and the smallest fitting change signal is sent, so that views can
 * keep their selection and scroll position where possible. Row texts are not stored but built on
 * request by the same two functions that decide whether a row needs repainting.
 */
#include "application/sale/held_sales_list_model.h"

#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// What the rows show of a sale; two sales with the same face need no repaint.
bool heldSaleRowDiffers(const SaleDocument& a, const SaleDocument& b) {
    // Only the visible texts count: swapping one product for another with the same line count and
    // amount is no difference here.
    return HeldSalesListModel::titleOf(a) != HeldSalesListModel::titleOf(b) ||
           HeldSalesListModel::subtitleOf(a) != HeldSalesListModel::subtitleOf(b);
}

/// The index at which `longer` has one id that `shorter` lacks, when that is
/// the only difference; -1 otherwise.
int heldSaleSingleExtraRow(const std::vector<SaleDocument>& longer, const std::vector<SaleDocument>& shorter) {
    // Sizes that differ by anything but one cannot be a single insertion or removal.
    if (longer.size() != shorter.size() + 1) return -1;
    std::size_t i = 0;
    while (i < shorter.size() && longer[i].id == shorter[i].id) ++i;
    // Past the extra row everything must match shifted by one. For A B C against A C, the first
    // loop stops at 1, then C equals C, and the result is 1. An extra row at the end skips this
    // loop.
    for (std::size_t j = i; j < shorter.size(); ++j) {
        if (longer[j + 1].id != shorter[j].id) return -1;
    }
    return static_cast<int>(i);
}

}  // namespace

HeldSalesListModel::HeldSalesListModel(QObject* parent) : QAbstractListModel(parent) {}

void HeldSalesListModel::setSales(const std::vector<SaleDocument>& sales) {
    if (sales.size() == _sales.size()) {
        bool sameIds = true;
        // Order matters too: the same ids in another order fail this test and end in a reset.
        for (std::size_t i = 0; i < sales.size() && sameIds; ++i) sameIds = sales[i].id == _sales[i].id;
        if (sameIds) {
            for (std::size_t i = 0; i < sales.size(); ++i) {
                // Must be compared before the next line overwrites the old sale.
                const bool differs = heldSaleRowDiffers(sales[i], _sales[i]);
                // Stored even when the row looks the same, because `saleAt` hands out the whole
                // document and not just its texts.
                _sales[i] = sales[i];
                if (differs) emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(i)));
            }
            return;
        }
    }
    if (const int added = heldSaleSingleExtraRow(sales, _sales); added >= 0) {
        beginInsertRows(QModelIndex(), added, added);
        // Qt requires the data to change between the begin and end calls, with the row numbers
        // announced there.
        _sales.insert(_sales.begin() + added, sales[static_cast<std::size_t>(added)]);
        endInsertRows();
        // The nested call takes the same-ids branch and returns, so it goes one level deep.
        setSales(sales);  // same ids now: refreshes rows whose face changed
        return;
    }
    if (const int removed = heldSaleSingleExtraRow(_sales, sales); removed >= 0) {
        beginRemoveRows(QModelIndex(), removed, removed);
        _sales.erase(_sales.begin() + removed);
        endRemoveRows();
        setSales(sales);
        return;
    }
    beginResetModel();
    _sales = sales;
    endResetModel();
}

const SaleDocument* HeldSalesListModel::saleAt(int row) const {
    if (row < 0 || row >= static_cast<int>(_sales.size())) return nullptr;
    // The pointer refers into `_sales`, so a later `setSales` can invalidate it; do not keep it.
    return &_sales[static_cast<std::size_t>(row)];
}

int HeldSalesListModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no children, so a valid parent gets zero rows.
    return parent.isValid() ? 0 : static_cast<int>(_sales.size());
}

QVariant HeldSalesListModel::data(const QModelIndex& index, int role) const {
    const SaleDocument* sale = saleAt(index.row());
    // An invalid index has row -1, for which `saleAt` returns null.
    if (!sale || index.parent().isValid()) return {};
    switch (role) {
        case IdRole:
            return sale->id;
        case Qt::DisplayRole:
        case TitleRole:
            return titleOf(*sale);
        case SubtitleRole:
            return subtitleOf(*sale);
        // The sheet cuts both lines to its width: the whole of them on hover.
        case Qt::ToolTipRole:
            return titleOf(*sale) + QLatin1Char('\n') + subtitleOf(*sale);
        default:
            return {};
    }
}

QHash<int, QByteArray> HeldSalesListModel::roleNames() const {
    return {{IdRole, "id"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

QString HeldSalesListModel::titleOf(const SaleDocument& sale) {
    // A missing or an empty code both fall back to the id.
    const QString code = sale.code && !sale.code->isEmpty() ? *sale.code : sale.id;
    const QString customer = sale.customerName && !sale.customerName->isEmpty()
                                 ? *sale.customerName
                                 : pickText(QStringLiteral("Khách lẻ"), QStringLiteral("Walk-in customer"),
                                            QStringLiteral("Client de passage"));
    return code + QStringLiteral(" · ") + customer;
}

QString HeldSalesListModel::subtitleOf(const SaleDocument& sale) {
    return QString::number(sale.details.size()) +
           pickText(QStringLiteral(" món · "), QStringLiteral(" products · "), QStringLiteral(" produits · ")) +
           fmtMoney(sale.amount);
}

}  // namespace vyk
