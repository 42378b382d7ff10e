#pragma once

#include <QAbstractListModel>
#include <vector>

#include "domain/sale/sale_document.h"

namespace vyk {

/// The held (paused) sales as a list, one row per sale in the given order,
/// with the texts the held-sales sheet shows. A new list is compared by id:
/// the same ids give dataChanged for the rows that differ, one sale more or
/// less inserts or removes that row only, anything else resets.
class HeldSalesListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        /// Its code (or id before it has one), " · " and the customer.
        TitleRole,
        /// The number of lines, " products · " and the amount.
        SubtitleRole,
    };

    explicit HeldSalesListModel(QObject* parent = nullptr);

    void setSales(const std::vector<SaleDocument>& sales);
    const std::vector<SaleDocument>& sales() const { return _sales; }
    /// The sale of a row; none outside the list.
    const SaleDocument* saleAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString titleOf(const SaleDocument& sale);
    static QString subtitleOf(const SaleDocument& sale);

private:
    std::vector<SaleDocument> _sales;
};

}  // namespace vyk
