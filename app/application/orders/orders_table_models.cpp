/*
 * Provides the Qt table models behind the browser's page and the lookup's result list. Both build
 * nine cell texts per row through the same helper and answer roles from them. The browser model
 * receives a whole page and formats it at once. The lookup model pulls rows from an order page
 * source in batches as the view asks for more, and formats a row when its data is first requested.
 * In both, `_texts` and `_rows` run in parallel by row number.
 */
#include "application/orders/orders_table_models.h"

#include <array>

#include "application/orders/order_cells.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_texts.h"
#include "core/money_format.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// Money columns (goods total, discount, amount, paid) are right-aligned.
bool ordersMoneyColumn(int column) {
    return column >= 4 && column <= 7;
}

// The order of these nine texts is the column order; the header lists, the money column range and
// the emphasised column all depend on it.
std::array<QString, 9> ordersRowTexts(const SaleDocument& document, QString first, QString status,
                                      const AppLocalizations& l) {
    return {std::move(first),
            order_cells::label(document),
            order_cells::dateText(document, l),
            order_cells::customerText(document, l),
            fmtMoney(order_cells::goodsTotal(document)),
            order_cells::discountText(document),
            fmtMoney(document.amount),
            fmtMoney(document.payAmount),
            std::move(status)};
}

QVariant ordersCellData(const std::array<QString, 9>& texts, const SaleDocument& document, int column, int role) {
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return texts[static_cast<std::size_t>(column)];
        case Qt::TextAlignmentRole:
            return static_cast<int>(Qt::AlignVCenter | (ordersMoneyColumn(column) ? Qt::AlignRight : Qt::AlignLeft));
        case ordersEmphasisRole:
            // Column 6 is the document's amount.
            return column == 6;
        case ordersDocumentIdRole:
            return document.id;
        default:
            return {};
    }
}

}  // namespace

OrdersPageModel::OrdersPageModel(QObject* parent) : QAbstractTableModel(parent) {}

// Replaces the page. Texts and headers are fixed in the language of `l`, so a language change
// shows only after another call.
void OrdersPageModel::setRows(std::vector<SaleDocument> rows, const AppLocalizations& l) {
    beginResetModel();
    _rows = std::move(rows);
    _texts.clear();
    _texts.reserve(_rows.size());
    for (const SaleDocument& document : _rows)
        _texts.push_back(ordersRowTexts(document, QString(), order_cells::browserStatus(document, l), l));
    const OrdersTexts t{l};
    _headers = {QString(),         t.invoiceNumber(), t.date(), t.customer(), t.totalAmount(), t.invoiceDiscount(),
                t.amount(),        t.paid(),          t.status()};
    endResetModel();
}

int OrdersPageModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent reports none.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int OrdersPageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant OrdersPageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    return ordersCellData(_texts[row], _rows[row], index.column(), role);
}

QVariant OrdersPageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    if (role == Qt::DisplayRole) return _headers[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignVCenter | (ordersMoneyColumn(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

LookupResultsModel::LookupResultsModel(QObject* parent) : QAbstractTableModel(parent) {}

// Starts a new result list: the reset empties the model, then the first batch is inserted as
// ordinary rows. The mode is kept because lookupStatus needs it when rows are formatted later.
void LookupResultsModel::setSource(std::shared_ptr<OrderPageSource> source, bool ordersMode,
                                   const AppLocalizations& l) {
    beginResetModel();
    _source = std::move(source);
    _ordersMode = ordersMode;
    // Only the address is kept, and data() uses it later, so the texts must outlive their use by
    // this model.
    _l = &l;
    _read = 0;
    _rows.clear();
    _texts.clear();
    const OrdersTexts t{l};
    _headers = {QStringLiteral(" ") + t.number(),
                ordersMode ? t.orderNumber() : t.invoiceNumber(),
                t.date(),
                t.customer(),
                t.totalAmount(),
                t.invoiceDiscount(),
                t.amount(),
                t.paid(),
                t.status()};
    endResetModel();
    // Comes after endResetModel because fetchMore announces its own insertion, which must not be
    // nested in the reset.
    if (canFetchMore({})) fetchMore({});
}

// Covers only rows fetched so far. The pointer goes into `_rows`, so it must not be kept across
// fetchMore or setSource, which may move or remove the documents.
const SaleDocument* LookupResultsModel::documentAt(int row) const {
    if (row < 0 || row >= static_cast<int>(_rows.size())) return nullptr;
    return &_rows[static_cast<std::size_t>(row)];
}

// Searches the fetched rows only: a document further down the source gives -1 until its batch is
// read.
int LookupResultsModel::rowOf(const QString& documentId) const {
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        if (_rows[i].id == documentId) return static_cast<int>(i);
    }
    return -1;
}

// Counts the whole source, so it can be larger than rowCount() while batches are outstanding.
int LookupResultsModel::totalCount() const {
    return _source ? _source->count() : 0;
}

int LookupResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

int LookupResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LookupResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || !_l) return {};
    const auto row = static_cast<std::size_t>(index.row());
    std::optional<std::array<QString, kColumns>>& texts = _texts[row];
    // The row's nine texts are built once and reused for later columns and roles, so rows never
    // displayed cost no formatting.
    if (!texts) {
        const SaleDocument& document = _rows[row];
        // The number column counts from 1 over the rows held here.
        texts = ordersRowTexts(document, QString::number(index.row() + 1),
                               order_cells::lookupStatus(document, _ordersMode, *_l), *_l);
    }
    return ordersCellData(*texts, _rows[row], index.column(), role);
}

QVariant LookupResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    if (role == Qt::DisplayRole) return _headers[static_cast<std::size_t>(section)];
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignVCenter | (ordersMoneyColumn(section) ? Qt::AlignRight : Qt::AlignLeft));
    return {};
}

bool LookupResultsModel::canFetchMore(const QModelIndex& parent) const {
    // Compares the position reached in the source, not the number of rows held, because the source
    // may leave rows out.
    return !parent.isValid() && _source && _read < _source->count();
}

void LookupResultsModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent) || !_l) return;
    const int want = std::min(kFetchRows, _source->count() - _read);
    std::vector<SaleDocument> page = _source->rows(_read, want);
    // Advances by what was asked for, not by what came back. If 20 are asked for and 18 decode,
    // `_read` grows by 20 and `_rows` by 18; counting 18 would read the last two positions again.
    _read += want;
    // Qt's insertion range needs at least one row.
    if (page.empty()) return;
    const int first = static_cast<int>(_rows.size());
    // The last index is inclusive: 18 new rows behind 20 existing ones are announced as 20 to 37.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    _rows.insert(_rows.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    // Adds an empty text slot for each new row, which data() fills on first use. This has to
    // happen before endInsertRows, when views may start asking for the new rows.
    _texts.resize(_rows.size());
    endInsertRows();
}

}  // namespace vyk
