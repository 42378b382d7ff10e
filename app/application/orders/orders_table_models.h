#pragma once

#include <QAbstractTableModel>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

class AppLocalizations;
class OrderPageSource;

/// Roles the orders tables add to the display texts.
enum OrdersTableRole {
    /// True for a cell drawn in bold (the amount).
    ordersEmphasisRole = Qt::UserRole + 1,
    /// The row's SaleDocument id.
    ordersDocumentIdRole,
};

/// Both tables' customer column: the only free text, cut when space runs out.
inline constexpr int kOrdersCustomerColumn = 3;

/// The browser's table: the current page's rows (at most 20), in the
/// columns edit mark, code, date, customer, goods total, discount, amount,
/// paid and status.
class OrdersPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    explicit OrdersPageModel(QObject* parent = nullptr);

    /// Replaces the rows (a page change or a load).
    void setRows(std::vector<SaleDocument> rows, const AppLocalizations& l);
    const std::vector<SaleDocument>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<SaleDocument> _rows;
    std::vector<std::array<QString, kColumns>> _texts;
    std::array<QString, kColumns> _headers;
};

/// The lookup's table over a result list, read 100 rows at a time as the
/// view scrolls; columns No., code, date, customer, goods total, discount,
/// amount, paid and status.
class LookupResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    static constexpr int kFetchRows = 100;
    explicit LookupResultsModel(QObject* parent = nullptr);

    /// A new result list; the first rows are read at once.
    void setSource(std::shared_ptr<OrderPageSource> source, bool ordersMode, const AppLocalizations& l);
    /// The document of a row read so far.
    const SaleDocument* documentAt(int row) const;
    /// The row of a document id read so far, or -1.
    int rowOf(const QString& documentId) const;
    int totalCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::shared_ptr<OrderPageSource> _source;
    bool _ordersMode = false;
    const AppLocalizations* _l = nullptr;
    /// Rows the source may leave out (an undecodable payload) are skipped:
    /// `_read` counts source rows consumed, `_rows` the documents kept.
    int _read = 0;
    std::vector<SaleDocument> _rows;
    /// A row's texts, formatted when the view first asks for one of its
    /// cells: of the rows a fetch adds, only those scrolled into view are
    /// ever formatted.
    mutable std::vector<std::optional<std::array<QString, kColumns>>> _texts;
    std::array<QString, kColumns> _headers;
};

}  // namespace vyk
